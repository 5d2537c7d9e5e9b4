#include "platform/stall_free_reads.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QProcess>

#include "platform/file_system.h"
#include "platform/testing/scratch_dir.h"

namespace {

TEST(StallFreeReads, LocalDisksAndMemoryOnly) {
  const struct {
    std::int64_t type;
    bool stallFree;
  } cases[] = {
      {0x01021994, true},   // tmpfs
      {0xEF53, true},       // ext4
      {0x9123683E, true},   // btrfs
      {0x58465342, true},   // xfs
      {0x6969, false},      // nfs
      {0xFF534D42, false},  // cifs
      {0xFE534D42, false},  // smb3
      {0x65735546, false},  // fuse
      {0x01021997, false},  // 9p
      {0x794C7630, false},  // overlay: its lower layers may be anything
      {0, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsStallFreeFileSystem(c.type), c.stallFree) << std::hex << c.type;
  EXPECT_TRUE(IsStallFreeEntry(S_IFREG | 0644));
  EXPECT_TRUE(IsStallFreeEntry(S_IFDIR | 0755));
  for (std::uint16_t kind : {S_IFIFO, S_IFCHR, S_IFBLK, S_IFSOCK})
    EXPECT_FALSE(IsStallFreeEntry(static_cast<std::uint16_t>(kind | 0600))) << kind;
}

// The real disk answers for what lies on the test's own (local) folder and for a
// folder mounted through FUSE, where a network peer may stand behind it.
TEST(StallFreeReads, TheRealDiskLooksAtTheEntryAndItsFileSystem) {
  TScratchDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString file = dir.path() + "/file";
  const QString fifo = dir.path() + "/fifo";
  ASSERT_EQ(::close(::creat(file.toLocal8Bit().constData(), 0600)), 0);
  ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
  IFileSystem& disk = RealFileSystem();
  for (int again = 0; again < 2; ++again) {  // the second answer comes from what was kept
    EXPECT_FALSE(disk.MayStall(file));
    EXPECT_FALSE(disk.MayStall(dir.path()));
    EXPECT_TRUE(disk.MayStall(fifo));
    EXPECT_TRUE(disk.MayStall(dir.path() + "/missing"));
  }

  const QString real = dir.path() + "/real", mirror = dir.path() + "/mirror";
  ASSERT_EQ(::mkdir(real.toLocal8Bit().constData(), 0700), 0);
  ASSERT_EQ(::mkdir(mirror.toLocal8Bit().constData(), 0700), 0);
  ASSERT_EQ(::close(::creat((real + "/file").toLocal8Bit().constData(), 0600)), 0);
  if (QProcess::execute("bindfs", {real, mirror}) != 0)
    GTEST_SKIP() << "cannot mount through FUSE here";
  EXPECT_TRUE(disk.MayStall(mirror + "/file"));
  EXPECT_TRUE(disk.MayStall(mirror));
  QProcess::execute("fusermount", {"-u", mirror});
}

}  // namespace
