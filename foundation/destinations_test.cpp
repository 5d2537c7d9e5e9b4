#include "foundation/destinations.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "tests/support/fake_volume_system.h"
#include "tests/support/qt_printers.h"

namespace {

TFsStats Magic(std::uint64_t magic) { return TFsStats{magic, 100, 200, 1, 255}; }

TEST(Destinations, FileSystemOfAPathByItsMagic) {
  TFakeVolumeSystem v;
  v.Mount("/", "ext4", "/dev/sda2", Magic(0xEF53))
      .Mount("/srv", "btrfs", "/dev/sda3", Magic(0x9123683E))
      .Mount("/data", "xfs", "/dev/sda4", Magic(0x58465342))
      .Mount("/tmp", "tmpfs", "tmpfs", Magic(0x01021994))
      .Mount("/win", "ntfs3", "/dev/sdb1", Magic(0x7366746E))
      .Mount("/media/FAT", "vfat", "/dev/sdc1", Magic(0x4D44))
      .Mount("/media/EXFAT", "exfat", "/dev/sdd1", Magic(0x2011BAB0))
      .Mount("/media/CARD", "vfat", "/dev/sde1", std::nullopt)
      .Mount("/mnt/nas", "nfs", "nas:/export", Magic(0x6969))
      .Mount("/mnt/ssh", "fuse.sshfs", "me@host:", Magic(0x65735546))
      .Mount("/mnt/local-fuse", "fuseblk", "/dev/sdf1", Magic(0x65735546))
      .Label("STICK", "sdc1");
  struct TCase {
    const char* path;
    TFileSystem expected;
  };
  const TCase cases[] = {
      {"/home/me", TFileSystem::fsExt4},
      {"/srv/x", TFileSystem::fsBTRFS},
      {"/data", TFileSystem::fsLtfs},  // a Linux file system without a name of its own
      {"/tmp/x", TFileSystem::fsLtfs},
      {"/mnt/local-fuse", TFileSystem::fsLtfs},
      {"/win/x", TFileSystem::fsNtfs},
      {"/media/FAT/x", TFileSystem::fsFat},
      {"/media/EXFAT", TFileSystem::fsExtFat},
      {":stick:/backup", TFileSystem::fsFat},
      {":GONE:/backup", TFileSystem::fsNotAvail},
      {"/media/CARD/x", TFileSystem::fsNotAvail},
      {"/mnt/nas/x", TFileSystem::fsRemote},
      {"/mnt/ssh", TFileSystem::fsRemote},
      {"//server/share/x", TFileSystem::fsRemote},
      {"", TFileSystem::fsNotAvail},
      {"relative", TFileSystem::fsNotAvail},
  };
  for (const auto& c : cases)
    EXPECT_EQ(GetFileSystemType(QString::fromUtf8(c.path), v), c.expected) << c.path;
}

TEST(Destinations, FileSystemOfTheRunningSystemIsNeverFatForItsTemporaryFolder) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const TFileSystem fs = GetFileSystemType(dir.path());
  EXPECT_NE(fs, TFileSystem::fsNotAvail);
  EXPECT_NE(fs, TFileSystem::fsFat);
}

TEST(Destinations, Names) {
  const char* const names[] = {"n/a",  "NTFS",  "exFAT",         "LTFS", "Remote",
                               "ReFS", "BTRFS", "CryptomatorFS", "Ext4", "FAT/FAT32"};
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(FileSystemTypeName(static_cast<TFileSystem>(i)), QString::fromUtf8(names[i]));
  EXPECT_EQ(FileSystemTypeName(static_cast<TFileSystem>(42)), "FAT/FAT32");

  EXPECT_TRUE(IsSkippedFile(true, "$timestamp.KVU"));
  EXPECT_TRUE(IsSkippedFile(true, "VssBackupDoc.xml"));
  EXPECT_FALSE(IsSkippedFile(false, "$TimeStamp.kvu"));
  EXPECT_FALSE(IsSkippedFile(true, "notes.kvu"));

  EXPECT_TRUE(IsLinkMarker("docs.KVLINK"));
  EXPECT_FALSE(IsLinkMarker("kvlink"));
  EXPECT_FALSE(IsLinkMarker("docs.kvlink.txt"));

  EXPECT_EQ(CryptModeFromPassword(""), 0);
  EXPECT_EQ(CryptModeFromPassword(QByteArray(15, 'x')), 1);
  EXPECT_EQ(CryptModeFromPassword(QByteArray(16, 'x')), 3);
}

TEST(Destinations, RemovableOrNoRoot) {
  TFakeVolumeSystem v;
  v.Mount("/", "ext4", "/dev/sda2")
      .Mount("/media/STICK", "vfat", "/dev/sdb1")
      .Mount("/media/CARD", "vfat", "/dev/sdc1", std::nullopt)
      .Flags("sdb1", {true, false, false});
  EXPECT_FALSE(IsRemovableOrNoRoot("/home", v));
  EXPECT_TRUE(IsRemovableOrNoRoot("/media/STICK/x", v));
  EXPECT_TRUE(IsRemovableOrNoRoot("/media/CARD", v));
}

}  // namespace
