// The directory page's zip archives shown as folders: their paths, what the page lists
// inside them, and the restores of selected files and whole folders from them.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include "platform/testing/peer_tool.h"
#include "platform/testing/python_runner.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/scratch_dir.h"
#include "restore-program/page_folder.h"
#include "restore-program/restore_controller.h"
#include "restore-program/testing/scripted_restore_view.h"
#include "restore-program/zip_path.h"

namespace {

// Runs SplitZipPath over paths with their expected archive and inner part. The match ignores case,
// needs the dot and the end of a component, and stops at the first hit, so a second archive name
// stays in the inner part. Paths without an archive give two empty strings.
TEST(ZipPath, TheFirstComponentEndingInZipIsTheArchive) {
  struct TCase {
    QString Path, Archive, Inner;
  };
  const TCase cases[] = {
      {"/bk/set.zip", "/bk/set.zip", ""},
      {"/bk/set.zip/", "/bk/set.zip", ""},
      {"/bk/Set.ZIP/docs/deep/", "/bk/Set.ZIP", "docs/deep"},
      {"/bk/a.zip/inner.zip/x", "/bk/a.zip", "inner.zip/x"},
      {"/bk/zip/notzip", "", ""},
      {"/bk/set.zipx/docs", "", ""},
      {"/bk/archive-zip", "", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Path.toStdString());
    const TZipPath split = SplitZipPath(c.Path);
    EXPECT_EQ(split.Archive, c.Archive);
    EXPECT_EQ(split.Inner, c.Inner);
    // Both functions must agree on every path; the path of the archive itself already counts as
    // inside.
    EXPECT_EQ(LiesInsideZip(c.Path), !c.Archive.isEmpty());
  }
}

// Gives each test a scratch folder with bk/set.zip as the source and an empty out as the
// destination. View records what the controller reports and supplies scripted answers, so the
// tests read results from it and from the disk.
class ZipFolder : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    QDir().mkpath(Path("out"));
    Controller.Controls.Target = Path("out");
    Controller.Controls.Overwrite = kOverwriteAll;
    // A folder entry with its own time, members in a folder only implied by their
    // names, an empty member, and a name that would leave the destination.
    const char* script = R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr(zipfile.ZipInfo('docs/', (2023, 3, 4, 10, 20, 30)), b'')
    z.writestr(zipfile.ZipInfo('docs/a.txt', (2024, 5, 1, 12, 0, 0)), b'alpha')
    z.writestr(zipfile.ZipInfo('docs/deep/b.txt', (2024, 5, 2, 12, 0, 0)), b'beta' * 100)
    z.writestr(zipfile.ZipInfo('docs/empty', (2024, 5, 3, 12, 0, 0)), b'')
    z.writestr(zipfile.ZipInfo('top.txt', (2024, 5, 4, 12, 0, 0)), b'top')
    z.writestr(zipfile.ZipInfo('../escaped.txt', (2024, 5, 4, 12, 0, 0)), b'x')
)";
    // The folder must exist before the script runs, since Python's zipfile creates the archive but
    // not its parent folder.
    ASSERT_TRUE(QDir().mkpath(Path("bk")));
    ASSERT_TRUE(RunPython(script, {Path("bk/set.zip")}).ok());
  }
  QString Path(const QString& rel) const { return m_dir.path() + u'/' + rel; }
  // A file that cannot be opened gives a marker text, so that it cannot be mistaken for an empty
  // file.
  QByteArray Read(const QString& rel) const {
    QFile f(Path(rel));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }
  // Flattens a page listing into strings: "docs/" for a folder, "a.txt 5" for a file with its
  // size, and a single "error: " line when the listing fails.
  QStringList Listed(const QString& rel, bool zipAsFolders = true) {
    QList<TPageEntry> entries;
    QString error;
    if (!ListPageFolder(Path(rel), zipAsFolders, entries, error)) return {"error: " + error};
    QStringList names;
    for (const TPageEntry& e : entries)
      names << e.Name + (e.Folder ? "/" : QStringLiteral(" %1").arg(e.Size));
    return names;
  }
  // Gives the relative paths of everything below a folder. They are sorted because QDirIterator
  // promises no order, and hidden entries are included so that stray files show up.
  QStringList Tree(const QString& rel) const {
    QStringList names;
    QDirIterator it(Path(rel), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) names << QDir(Path(rel)).relativeFilePath(it.next());
    names.sort();
    return names;
  }

  // The order of these three matters: Controller is initialised from View and from the path of
  // m_dir, so both must be declared before it.
  TScratchDir m_dir;
  TScriptedRestoreView View;
  TRestoreController Controller{View, m_dir.path() + QStringLiteral("/KvRestore.log")};
};

TEST_F(ZipFolder, ThePageListsAnArchiveAsAFolderAndWhatLiesInsideIt) {
  // Creates an empty file; the temporary QFile closes it at the end of the statement.
  QFile(Path("bk/plain.txt")).open(QIODevice::WriteOnly);
  // As a folder the archive is listed before plain.txt; as a file, in the next check, it no longer
  // comes first.
  EXPECT_EQ(Listed("bk"), (QStringList{"set.zip/", "plain.txt 0"}));
  EXPECT_EQ(Listed("bk", false).first(), QStringLiteral("plain.txt 0"));
  // The member ../escaped.txt is in the archive but must not appear here.
  EXPECT_EQ(Listed("bk/set.zip"), (QStringList{"docs/", "top.txt 3"}));
  EXPECT_EQ(Listed("bk/set.zip/docs/"), (QStringList{"deep/", "a.txt 5", "empty 0"}));
  // The size is that of the unpacked content: "beta" repeated 100 times is 400 bytes.
  EXPECT_EQ(Listed("bk/set.zip/docs/deep"), (QStringList{"b.txt 400"}));
  EXPECT_TRUE(Listed("bk/gone.zip").value(0).startsWith("error: "))
      << Listed("bk/gone.zip").join('|').toStdString();
}

TEST_F(ZipFolder, SelectedMembersComeBackWithTheirFolderInsideTheArchive) {
  Controller.Controls.SourceKind = kSourceSelectedFiles;
  Controller.Controls.Folder = Path("bk/set.zip/docs");
  // Two names exist and one does not, which gives the two copied files and one error below; the
  // missing name must not stop the one after it.
  Controller.Controls.Selected = {"a.txt", "missing.txt", "empty"};
  Controller.Restore();
  EXPECT_EQ(Read("out/docs/a.txt"), "alpha");
  EXPECT_TRUE(QFileInfo(Path("out/docs/empty")).isFile());
  // A zip entry's time carries no zone, so it is compared as local time.
  EXPECT_EQ(QFileInfo(Path("out/docs/a.txt")).lastModified(),
            QDateTime(QDate(2024, 5, 1), QTime(12, 0)));
  EXPECT_EQ(Controller.Restored(), 2);
  EXPECT_EQ(View.DetailText, "2 files copied - 1 errors");
  EXPECT_EQ(View.Details.value(0), "Error restoring file: docs/missing.txt");
  const QString log = QString::fromUtf8(Read("KvRestore.log"));
  EXPECT_TRUE(log.contains("Restore files from zip archive: " + Path("bk/set.zip")))
      << log.toStdString();

  // Earlier messages are dropped so that the exact comparison below sees only this restore's
  // error.
  View.Errors.clear();
  Controller.Controls.Folder = Path("bk/none.zip/docs");
  Controller.Restore();
  // The message names the archive, without the folder inside it.
  EXPECT_EQ(View.Errors, QStringList{"File\n\"" + Path("bk/none.zip") + "\"\nnot found!"});
}

TEST_F(ZipFolder, AWholeFolderOfAnArchiveRestoresOnlyWhatLiesBelowIt) {
  Controller.Controls.SourceKind = kSourceWholeDir;
  Controller.Controls.Folder = Path("bk/set.zip/docs");
  Controller.Controls.EmptyDirs = true;
  Controller.Restore();
  EXPECT_EQ(Tree("out"),
            (QStringList{"docs", "docs/a.txt", "docs/deep", "docs/deep/b.txt", "docs/empty"}));
  EXPECT_EQ(Read("out/docs/deep/b.txt"), QByteArray("beta").repeated(100));
  // Writing files into a folder changes its modification time, so this holds only when the time
  // stored for docs/ is applied after its files are written.
  EXPECT_EQ(QFileInfo(Path("out/docs")).lastModified(),
            QDateTime(QDate(2023, 3, 4), QTime(10, 20, 30)));
  EXPECT_EQ(Controller.Failures(), 0) << View.Details.join('\n').toStdString();
  // The three are a.txt, deep/b.txt and the empty file; folders are not counted.
  EXPECT_EQ(View.Infos.last(), "3 of 3 files restored");

  // The whole archive: the member that would leave the destination is one error.
  QDir(Path("out")).removeRecursively();
  // Starts again from an empty destination, so the tree below comes from the second restore alone.
  QDir().mkpath(Path("out"));
  Controller.Controls.Folder = Path("bk/set.zip");
  Controller.Restore();
  EXPECT_EQ(Tree("out"), (QStringList{"docs", "docs/a.txt", "docs/deep", "docs/deep/b.txt",
                                      "docs/empty", "top.txt"}));
  EXPECT_EQ(Controller.Failures(), 1);
  EXPECT_TRUE(View.Details.value(1).contains("Name leaves the destination folder"))
      << View.Details.join('\n').toStdString();
  // The two places where ../escaped.txt could land: beside the destination, or beside the archive
  // if its path were taken as a folder.
  EXPECT_FALSE(QFileInfo::exists(Path("escaped.txt")));
  EXPECT_FALSE(QFileInfo::exists(Path("bk/escaped.txt")));
}

TEST_F(ZipFolder, EncryptedMembersAskOnceAndTraditionalEncryptionFailsWithoutAsking) {
  QDir().mkpath(Path("src/sec"));
  QFile a(Path("src/sec/a.txt"));
  ASSERT_TRUE(a.open(QIODevice::WriteOnly));
  a.write("secret a");
  a.close();
  // Two encrypted members are needed to show that a password accepted for one also opens the
  // other.
  QFile::copy(Path("src/sec/a.txt"), Path("src/sec/b.txt"));
  const QString old = QDir::currentPath();
  // Both tools run from src, so that the members are stored under the relative name sec.
  QDir::setCurrent(Path("src"));
  const bool made =
      RunTool("7zz", {"a", "-tzip", "-pright", "-mem=AES256", Path("bk/aes.zip"), "sec"}).ok() &&
      RunTool("zip", {"-qr", "-P", "old", Path("bk/trad.zip"), "sec"}).ok();
  // The working directory belongs to the whole process. It is put back before the assertion, which
  // would otherwise leave the test with the directory changed for those that follow.
  QDir::setCurrent(old);
  ASSERT_TRUE(made);

  Controller.Controls.SourceKind = kSourceWholeDir;
  Controller.Controls.Folder = Path("bk/aes.zip/sec");
  // The first answer fails and the second opens the member.
  View.Passwords = {{TPasswordAnswer::paOk, "wrong"}, {TPasswordAnswer::paOk, "right"}};
  Controller.Restore();
  EXPECT_EQ(Read("out/sec/a.txt"), "secret a");
  EXPECT_EQ(Read("out/sec/b.txt"), "secret a");
  // One prompt for each scripted answer: b.txt must reuse the password accepted for a.txt and ask
  // no third time.
  ASSERT_EQ(View.Prompts.size(), 2) << View.Prompts.join('\n').toStdString();
  EXPECT_TRUE(View.Prompts[1].startsWith("The password entered for"))
      << View.Prompts[1].toStdString();
  EXPECT_TRUE(View.Prompts[1].endsWith("[skip]"));

  // Cleared so that the empty list checked below speaks for this archive only.
  View.Prompts.clear();
  QDir(Path("out")).removeRecursively();
  QDir().mkpath(Path("out"));
  Controller.Controls.Folder = Path("bk/trad.zip");
  Controller.Restore();
  EXPECT_TRUE(View.Prompts.isEmpty()) << View.Prompts.join('\n').toStdString();
  // Each of the two members fails by itself.
  EXPECT_EQ(Controller.Failures(), 2);
  EXPECT_TRUE(View.Details.value(1).contains("not supported"))
      << View.Details.join('\n').toStdString();
  EXPECT_FALSE(QFileInfo::exists(Path("out/sec/a.txt")));
}

TEST_F(ZipFolder, OpeningFromAnArchiveExtractsIntoThePrivateFolder) {
  ASSERT_TRUE(QDir().mkpath(Path("KvRest")));
  QStringList opened;
  // The viewer appends the path of each file it would open to opened.
  const std::unique_ptr<TRestoreController> made =
      RecordingViewer(View, Path("KvRestore.log"), Path("KvRest/"), opened);
  TRestoreController& viewer = *made;
  viewer.Controls.Folder = Path("bk/set.zip/docs/deep");
  EXPECT_TRUE(viewer.OpenSelected("b.txt"));
  // The file lands directly in the private folder, without docs/deep.
  EXPECT_EQ(opened, QStringList{Path("KvRest/b.txt")});
  // The mask leaves just the read bits of group and others, and neither may be set.
  EXPECT_EQ(QFileInfo(Path("KvRest/b.txt")).permissions() & (QFile::ReadGroup | QFile::ReadOther),
            QFile::Permissions());
  // A member that does not exist gives false, with no error shown in the view.
  EXPECT_FALSE(viewer.OpenSelected("none.txt"));
  EXPECT_TRUE(View.Errors.isEmpty()) << View.Errors.join('\n').toStdString();

  // The archive itself: its one member, or how many it holds.
  const char* one =
      "import sys, zipfile\nzipfile.ZipFile(sys.argv[1], 'w').writestr('only.txt', b'one')\n";
  ASSERT_TRUE(RunPython(one, {Path("bk/one.zip")}).ok());
  viewer.Controls.Folder = Path("bk/one.zip");
  EXPECT_TRUE(viewer.OpenSelected(QString()));
  EXPECT_EQ(opened.last(), Path("KvRest/only.txt"));
  viewer.Controls.Folder = Path("bk/set.zip");
  EXPECT_FALSE(viewer.OpenSelected(QString()));
  // The count is of file members: a.txt, deep/b.txt, empty, top.txt and also ../escaped.txt, but
  // not the docs/ entry.
  EXPECT_EQ(View.Infos.last(), Path("bk/set.zip") + ": 5 files");
}

}  // namespace
