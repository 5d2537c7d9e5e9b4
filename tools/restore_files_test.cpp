// A restore of zip members makes each file in its folder as the restore reached it from
// its target: a folder of the target swapped for a link to an outside folder between
// that moment and the file's creation is never followed, and nothing outside is
// written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <functional>

#include "platform/testing/fault_file_system.h"
#include "platform/testing/qt_printers.h"
#include "tools/restore_run.h"
#include "tools/testing/zip_records_fixture.h"

namespace {

class RestoreFiles : public ZipRecordsFixture {
 protected:
  void RestoreThroughASwappedFolder(bool unnamed);
  // The whole archive (or backup folder source) restored quietly into /out on disk, with
  // the further keys of the task.
  void RestoreInto(IFileSystem& disk, const QByteArray& source = "/set.zip",
                   const QByteArray& keys = {}) {
    Write("/r.rsj", "[Restore]\nSource=" + Raw(source) + "\nRestoreMode=2\nDestDir=" + Raw("/out") +
                        "\nLogFile=3\nLogName=" + Raw("/log.txt") + "\n" + keys);
    TQuietRunUi ui;
    TRestoreServices services;
    services.ui = &ui;
    services.inhibit = [](bool) { return -1; };
    services.releaseInhibit = [](int) {};
    services.disk = &disk;
    TRestoreRun run(services);
    run.StartRestore(Path("/r.rsj"), 0, 0, TInteraction::iaQuiet);
  }
};

// Also where the file system has no unnamed files and each file is made beside its name.
TEST_F(RestoreFiles, AZipMemberIsNeverWrittenThroughAFolderSwappedForALink) {
  for (const bool unnamed : {true, false}) {
    SCOPED_TRACE(unnamed ? "unnamed files" : "files beside");
    QDir(Path("/out")).removeRecursively();
    QDir(Path("/aside")).removeRecursively();
    QDir(Path("/outside")).removeRecursively();
    for (const char* folder : {"/out", "/out/a", "/outside"}) MkDir(folder);
    RestoreThroughASwappedFolder(unnamed);
  }
}

void RestoreFiles::RestoreThroughASwappedFolder(bool unnamed) {
  TFaultFileSystem disk;
  disk.RefuseUnnamed(!unnamed);
  // The swap comes as the first file of the folder is made, whatever is made before.
  std::function<void(const QString&)> swap = [&](const QString& path) {
    if (!path.startsWith(Path("/out/a"))) return disk.BeforeCreate(swap);
    ASSERT_EQ(::rename(Raw("/out/a").constData(), Raw("/aside").constData()), 0);
    ASSERT_EQ(::symlink(Raw("/outside").constData(), Raw("/out/a").constData()), 0);
  };
  disk.BeforeCreate(swap);
  RestoreInto(disk);
  EXPECT_TRUE(
      QDir(Path("/outside")).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
  EXPECT_EQ(Read("/aside/new.txt"), "a/new.txta/new.txta/new.txt");
  EXPECT_EQ(Read("/aside/old.txt"), "a/old.txta/old.txta/old.txt");
  EXPECT_EQ(Read("/out/b/kept.txt"), "b/kept.txtb/kept.txtb/kept.txt");
}

// A read-only member gets its attribute in the folder it was placed in: a folder swapped
// for a link between the placing and the attribute step leaves the outside file's mode
// as it was.
TEST_F(RestoreFiles, AMembersAttributesAreNeverSetThroughAFolderSwappedForALink) {
  for (const char* folder : {"/out", "/outside"}) MkDir(folder);
  Write("/outside/ro.txt", "mine");
  ASSERT_EQ(::chmod(Raw("/outside/ro.txt").constData(), 0644), 0);
  TFaultFileSystem disk;
  disk.BeforeSetAttributes([&](const QString& path) {
    if (!path.endsWith(QStringLiteral("/out/b/ro.txt"))) return;
    ASSERT_EQ(::rename(Raw("/out/b").constData(), Raw("/aside").constData()), 0);
    ASSERT_EQ(::symlink(Raw("/outside").constData(), Raw("/out/b").constData()), 0);
  });
  RestoreInto(disk);
  struct stat st {};
  ASSERT_EQ(::stat(Raw("/outside/ro.txt").constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
  EXPECT_EQ(Read("/outside/ro.txt"), "mine");
  ASSERT_EQ(::stat(Raw("/aside/ro.txt").constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0222, 0u) << "the member's read-only attribute";
}

// A restored folder takes its backup folder's attributes, mode and times through the
// descriptor it was opened as: a folder above it swapped for a link in between leaves
// the outside folder of that name as it was.
TEST_F(RestoreFiles, AFoldersModeAndTimesAreNeverSetThroughAFolderSwappedForALink) {
  for (const char* folder : {"/bak", "/bak/a", "/bak/a/sub", "/out", "/outside", "/outside/sub"})
    MkDir(folder);
  Write("/bak/a/sub/f.txt", "f");
  const auto setFolder = [this](const char* folder, mode_t mode, time_t seconds) {
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, Raw(folder).constData(), times, 0), 0);
    ASSERT_EQ(::chmod(Raw(folder).constData(), mode), 0);
  };
  setFolder("/bak/a/sub", 0700, 1262304000);   // 2010
  setFolder("/outside/sub", 0755, 978307200);  // 2001
  TFaultFileSystem disk;
  bool swapped = false;
  std::function<void(const QString&)> swap = [&](const QString& path) {
    if (QDir::cleanPath(path) != Path("/out/a/sub")) return disk.BeforeSetAttributes(swap);
    swapped = true;
    ASSERT_EQ(::rename(Raw("/out/a").constData(), Raw("/aside").constData()), 0);
    ASSERT_EQ(::symlink(Raw("/outside").constData(), Raw("/out/a").constData()), 0);
  };
  disk.BeforeSetAttributes(swap);
  RestoreInto(disk, "/bak");
  ASSERT_TRUE(swapped) << "the folder's attributes were never set";
  struct stat st {};
  ASSERT_EQ(::stat(Raw("/outside/sub").constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0755u);
  EXPECT_EQ(st.st_mtim.tv_sec, 978307200);
  ASSERT_EQ(::stat(Raw("/aside/sub").constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  EXPECT_EQ(st.st_mtim.tv_sec, 1262304000);
  EXPECT_EQ(Read("/aside/sub/f.txt"), "f");
}

// A link record that names no target makes no link; the log names the link's path and
// then the reason, in that order.
TEST_F(RestoreFiles, ALinkRecordWithoutTargetIsLoggedByItsPath) {
  for (const char* folder : {"/bak", "/out"}) MkDir(folder);
  Write("/bak/f.txt", "f");
  Write("/bak/loose.kvlink", "\xEF\xBB\xBF# Symbolic link\r\n\r\n0\r\n");
  TFaultFileSystem disk;
  RestoreInto(disk, "/bak", "AllowJunctions=1\n");
  EXPECT_EQ(Read("/out/f.txt"), "f");
  const QString log = QString::fromUtf8(Read("/log.txt"));
  const QString line = "Error creating symbolic link: \"" + Path("/out/loose") + "\" (no target)";
  EXPECT_TRUE(log.contains(line)) << log.toStdString();
}

// The local restore keeps a file whose time stamp could not be set, with a warning; the
// server's restore counts it as failed. Everything else counts alike.
TEST(RestoreFileOutcome, WarningsFailOnlyWhereAsked) {
  struct Case {
    std::uint32_t code;
    TFileOutcome local, server;
  };
  const Case cases[] = {
      {0, TFileOutcome::foRestored, TFileOutcome::foRestored},
      {1, TFileOutcome::foSkipped, TFileOutcome::foSkipped},
      {kFeError | kFeTerminated, TFileOutcome::foCancelled, TFileOutcome::foCancelled},
      {kFeWarning | kFeTimestamp, TFileOutcome::foWarning, TFileOutcome::foError},
      {kFeWarning | kFeAttributes, TFileOutcome::foWarning, TFileOutcome::foError},
      {kFeGunzip | kFeError | kFeHeader, TFileOutcome::foError, TFileOutcome::foError},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RestoreFileOutcome(c.code, false), c.local) << c.code;
    EXPECT_EQ(RestoreFileOutcome(c.code, true), c.server) << c.code;
  }
}

}  // namespace
