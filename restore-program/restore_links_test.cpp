// kvrestore makes each restored file in its folder as reached from the target: a folder
// of the target swapped for a link to an outside folder between that moment and the
// file's creation is never followed, and nothing outside is written. The restored
// folders' times and attributes are set the same way: an outside folder keeps its own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>

#include "platform/testing/fault_file_system.h"
#include "platform/testing/qt_printers.h"
#include "restore-program/restore_controller.h"
#include "restore-program/testing/scripted_restore_view.h"
#include "restore-program/zip_listing.h"
#include "tools/testing/zip_records_fixture.h"

namespace {

class RestoreLinks : public ZipRecordsFixture {
 protected:
  void SetUp() override {
    ZipRecordsFixture::SetUp();
    for (const char* folder : {"/out", "/out/a", "/outside"}) MkDir(folder);
    // The swap comes as the first file of /out/a is made, whatever is made before.
    m_swap = [this](const QString& path) {
      if (!path.startsWith(Path("/out/a"))) return m_disk.BeforeCreate(m_swap);
      SwapForLink("/out/a");
    };
    m_disk.BeforeCreate(m_swap);
    m_controller.Controls.Target = Path("/out");
    m_controller.Controls.Overwrite = kOverwriteAll;
  }
  // Moves folder to /aside and plants in its place a link to /outside.
  void SwapForLink(const char* folder) {
    ASSERT_EQ(::rename(Raw(folder).constData(), Raw("/aside").constData()), 0);
    ASSERT_EQ(::symlink(Raw("/outside").constData(), Raw(folder).constData()), 0);
  }
  void ExpectNothingOutside() {
    EXPECT_TRUE(
        QDir(Path("/outside")).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
  }

  // The write time of the folder rel, in seconds.
  qint64 WriteTime(const QByteArray& rel) const {
    struct stat st {};
    EXPECT_EQ(::stat(Raw(rel).constData(), &st), 0);
    return st.st_mtim.tv_sec;
  }
  void SetWriteTime(const QByteArray& rel, qint64 seconds) const {
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, Raw(rel).constData(), times, 0), 0);
  }

  TFaultFileSystem m_disk;
  std::function<void(const QString&)> m_swap;
  TScriptedRestoreView m_view;
  TRestoreController m_controller{m_view,    Path("/kvrestore.log"),
                                  QString(), [] { return QDateTime::currentDateTime(); },
                                  {},        m_disk};
};

TEST_F(RestoreLinks, TheZipPageNeverWritesThroughAFolderSwappedForALink) {
  TZipListing listing;
  ASSERT_TRUE(listing.LoadArchive(RealFileSystem(), Path("/set.zip"), false, m_view));
  m_controller.RestoreZip(listing);
  ExpectNothingOutside();
  EXPECT_EQ(Read("/aside/new.txt"), "a/new.txta/new.txta/new.txt");
  EXPECT_EQ(Read("/out/b/kept.txt"), "b/kept.txtb/kept.txtb/kept.txt");
}

TEST_F(RestoreLinks, AWholeFolderNeverWritesThroughAFolderSwappedForALink) {
  for (const char* folder : {"/bak", "/bak/a", "/bak/b"}) MkDir(folder);
  Write("/bak/a/one.txt", "one");
  Write("/bak/a/two.txt", "two");
  Write("/bak/b/three.txt", "three");
  m_controller.Controls.Folder = Path("/bak");
  m_controller.Controls.SourceKind = kSourceWholeDir;
  m_view.Answers = {true};  // restore into the folder that is not empty
  m_controller.Restore();
  ExpectNothingOutside();
  EXPECT_EQ(Read("/aside/one.txt"), "one");
  EXPECT_EQ(Read("/aside/two.txt"), "two");
  EXPECT_EQ(Read("/out/b/three.txt"), "three");
}

TEST_F(RestoreLinks, AWholeFolderNeverGivesItsTimesToAFolderBehindALink) {
  for (const char* folder : {"/bak", "/bak/a", "/bak/a/b", "/outside/b"}) MkDir(folder);
  Write("/bak/a/one.txt", "one");
  Write("/bak/a/b/two.txt", "two");
  SetWriteTime("/bak/a/b", 1262304000);   // 2010
  SetWriteTime("/outside/b", 978307200);  // 2001
  m_controller.Controls.Folder = Path("/bak");
  m_controller.Controls.SourceKind = kSourceWholeDir;
  m_controller.Controls.SubDirs = true;
  m_view.Answers = {true};
  m_controller.Restore();  // /out/a becomes a link to /outside as one.txt is made
  EXPECT_EQ(WriteTime("/outside/b"), 978307200);
  EXPECT_FALSE(QFileInfo::exists(Path("/outside/b/two.txt")));
  EXPECT_EQ(Read("/aside/one.txt"), "one");
  EXPECT_GT(m_controller.Failures(), 0);  // a/b could not be reached: said, not done elsewhere
}

TEST_F(RestoreLinks, AnArchivesFolderEntriesNeverGiveTheirAttributesToAFolderBehindALink) {
  static constexpr const char* kMakeArchive = R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w") as z:
    for name, attr in (("a/", 0x10), ("a/b/", 0x11)):
        info = zipfile.ZipInfo(name, (2020, 6, 1, 12, 0, 0))
        info.external_attr = attr
        z.writestr(info, b"")
    z.writestr(zipfile.ZipInfo("a/b/f.txt", (2020, 6, 1, 12, 0, 0)), b"f")
)";
  int code = -1;
  Run("/usr/bin/python3", {"-c", kMakeArchive, Path("/folders.zip")}, &code);
  ASSERT_EQ(code, 0);
  MkDir("/outside/b");
  m_disk.BeforeCreate({});
  // The swap comes as the attributes of a/b, read-only in the archive, are to be set.
  std::function<void(const QString&)> swap = [&](const QString& path) {
    QString folder = path;
    while (folder.endsWith(u'/')) folder.chop(1);
    if (folder != Path("/out/a/b")) return m_disk.BeforeSetAttributes(swap);
    SwapForLink("/out/a");
  };
  m_disk.BeforeSetAttributes(swap);
  m_controller.Controls.Folder = Path("/folders.zip");
  m_controller.Controls.SourceKind = kSourceWholeDir;
  m_controller.Controls.EmptyDirs = true;
  m_view.Answers = {true};  // restore into the folder that is not empty
  m_controller.Restore();
  EXPECT_TRUE(QFileInfo(Path("/outside/b")).permissions() & QFile::WriteOwner);
  EXPECT_EQ(Read("/aside/b/f.txt"), "f");
  // The folder restored is the one that took the archive's read-only attribute.
  EXPECT_FALSE(QFileInfo(Path("/aside/b")).permissions() & QFile::WriteOwner);
  QFile::setPermissions(Path("/aside/b"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Empty folders of the target are removed bottom-up by their names in their folders as
// reached from the target: a folder swapped for a link after it was listed leads to no
// removal outside.
TEST_F(RestoreLinks, EmptyFoldersAreNeverRemovedThroughAFolderSwappedForALink) {
  for (const char* folder : {"/bak", "/bak/a", "/out/x", "/out/x/y", "/outside/y"}) MkDir(folder);
  Write("/bak/a/one.txt", "one");
  m_disk.BeforeCreate({});
  bool swapped = false;
  std::function<void(const QString&)> swap = [&](const QString& path) {
    if (QDir::cleanPath(path) != Path("/out/x/y")) return m_disk.BeforeRemoveFolder(swap);
    swapped = true;
    SwapForLink("/out/x");
  };
  m_disk.BeforeRemoveFolder(swap);
  m_controller.Controls.Folder = Path("/bak");
  m_controller.Controls.SourceKind = kSourceWholeDir;
  m_controller.Controls.SubDirs = true;
  m_view.Answers = {true};  // restore into the folder that is not empty
  m_controller.Restore();
  ASSERT_TRUE(swapped);
  EXPECT_TRUE(QFileInfo(Path("/outside/y")).isDir());
  EXPECT_TRUE(QFileInfo(Path("/out/x")).isSymLink());
  EXPECT_FALSE(QFileInfo::exists(Path("/aside/y"))) << "the folder listed is the one removed";
  EXPECT_EQ(Read("/out/a/one.txt"), "one");
}

}  // namespace
