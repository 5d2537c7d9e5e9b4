// A restore of zip members makes each file in its folder as the restore reached it from
// its target: a folder of the target swapped for a link to an outside folder between
// that moment and the file's creation is never followed, and nothing outside is
// written.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>

#include "platform/testing/fault_file_system.h"
#include "platform/testing/qt_printers.h"
#include "tools/restore_run.h"
#include "tools/testing/zip_records_fixture.h"

namespace {

class RestoreFiles : public ZipRecordsFixture {
 protected:
  void RestoreThroughASwappedFolder(bool unnamed);
  // The whole archive restored quietly into /out on disk.
  void RestoreInto(IFileSystem& disk) {
  Write("/r.rsj", "[Restore]\nSource=" + Raw("/set.zip") + "\nRestoreMode=2\nDestDir=" +
                      Raw("/out") + "\nLogFile=3\nLogName=" + Raw("/log.txt") + "\n");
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
  EXPECT_TRUE(QDir(Path("/outside")).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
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

}  // namespace
