/*
 * Drives the directory page against real files in a scratch directory: entering a zip archive as
 * if it were a folder, sorting, picking files and listing 100,000 of them. The fixture writes a
 * small tree with one archive and makes it the page's root before each test. A test then calls
 * ShowFolder and reads the outcome from the folder tree, the file list and the page's getters. The
 * first test also passes the page's folder and selection to a restore controller and checks the
 * restored bytes.
 */
#include "restore-program/widgets/directory_page.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

#include "platform/testing/qt_printers.h"
#include "platform/testing/scratch_dir.h"
#include "restore-program/restore_controller.h"
#include "restore-program/testing/scripted_restore_view.h"
#include "restore-program/widgets/testing/sample_zip.h"

namespace {

// Sees only the children the node holds at this moment, so it has to be opened first, which Node()
// does. The item must not be null.
QStringList Children(const QTreeWidgetItem* item) {
  QStringList names;
  for (int i = 0; i < item->childCount(); ++i) names << item->child(i)->text(0);
  return names;
}

// Reads column 0 from the model, not the view: the order is the current sort order, and rows
// outside the visible area count too.
QStringList Rows(const QTreeView* list) {
  QStringList names;
  for (int row = 0; row < list->model()->rowCount(); ++row)
    names << list->model()->index(row, 0).data().toString();
  return names;
}

// A click on the header of the file list's column, as a user sorts.
void ClickHeader(QTreeView* list, int column) {
  QHeaderView* header = list->header();
  // The header is a scroll area, so the mouse event must go to its viewport. Five pixels in from
  // the section's left edge keeps clear of the resize grip, where a press would drag the column
  // and not sort.
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                    QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
}

void WriteBytes(const QString& path, qsizetype size) {
  QFile file(path);
  // A failed ASSERT in a helper leaves only the helper; the calling test goes on with the failure
  // recorded.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QByteArray(size, 'x'));
}

class DirectoryPage : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    ASSERT_TRUE(QDir().mkpath(Path("bk/copies")));
    // Stays empty: only its presence matters.
    QFile plain(Path("bk/copies/plain.txt"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    // A name ending in a slash is a folder entry. docs/deep has no entry of its own, so the page
    // must derive that folder from docs/deep/b.txt.
    ASSERT_TRUE(WriteSampleZip(
        Path("bk/set.zip"),
        {{"docs/", {}}, {"docs/a.txt", "alpha"}, {"docs/deep/b.txt", "beta"}, {"top.txt", "top"}}));
    Page.SetRoot(m_dir.path());
  }
  QString Path(const QString& rel) const { return m_dir.path() + u'/' + rel; }
  // Walks down from the root one name at a time, so "bk/set.zip/docs" takes three steps and an
  // empty path gives the root itself. A name that is not found gives null.
  QTreeWidgetItem* Node(const QString& rel) {
    QTreeWidgetItem* item = Page.findChild<QTreeWidget*>("tvFolders")->topLevelItem(0);
    for (const QString& part : rel.split(u'/', Qt::SkipEmptyParts)) {
      item->setExpanded(true);  // a folder is read when it is opened
      QTreeWidgetItem* next = nullptr;
      for (int i = 0; i < item->childCount(); ++i)
        if (item->child(i)->text(0) == part) next = item->child(i);
      if (!next) return nullptr;
      item = next;
    }
    // The item found is opened as well, so that Children() can read what lies below it.
    item->setExpanded(true);
    return item;
  }

  // Declared before the page, so the page is destroyed first and never outlives the directory it
  // shows.
  TScratchDir m_dir;
  TDirectoryPage Page;
};

TEST_F(DirectoryPage, AnArchiveIsAFolderThatIsEnteredAndRestoredFrom) {
  Page.ShowFolder(Path("bk"), true, true);
  EXPECT_EQ(Page.Folder(), Path("bk"));
  EXPECT_EQ(Children(Node("bk")), (QStringList{"copies", "set.zip"}));
  EXPECT_TRUE(Rows(Page.FileList()).isEmpty());
  // top.txt lies beside docs in the archive but is a file, so the tree leaves it out.
  EXPECT_EQ(Children(Node("bk/set.zip")), QStringList{"docs"});
  EXPECT_EQ(Children(Node("bk/set.zip/docs")), QStringList{"deep"});

  // A click on the folder inside the archive: the folder box and the file list follow.
  Page.findChild<QTreeWidget*>("tvFolders")->setCurrentItem(Node("bk/set.zip/docs"));
  EXPECT_EQ(Page.Folder(), Path("bk/set.zip/docs"));
  EXPECT_EQ(Rows(Page.FileList()), QStringList{"a.txt"});
  Page.SelectAll(true);

  TScriptedRestoreView view;
  TRestoreController controller{view, Path("KvRestore.log")};
  controller.Controls.SourceKind = kSourceSelectedFiles;
  controller.Controls.Folder = Page.Folder();
  controller.Controls.Selected = Page.SelectedFiles();
  controller.Controls.Target = Path("out");
  // The target "out" does not exist yet, so the controller asks once and takes this answer.
  view.Answers = {true};  // create the destination
  controller.Restore();
  // The path inside the archive is kept below the target: docs/a.txt goes to out/docs/a.txt.
  QFile restored(Path("out/docs/a.txt"));
  ASSERT_TRUE(restored.open(QIODevice::ReadOnly)) << view.Errors.join('\n').toStdString();
  EXPECT_EQ(restored.readAll(), "alpha");
}

TEST_F(DirectoryPage, WithoutArchivesAsFoldersTheFileListShowsThem) {
  Page.ShowFolder(Path("bk"), false, true);
  EXPECT_EQ(Children(Node("bk")), QStringList{"copies"});
  EXPECT_EQ(Rows(Page.FileList()), QStringList{"set.zip"});

  // A path typed through an archive opens the tree down to it; a folder that is not
  // there leaves its nearest parent chosen.
  Page.ShowFolder(Path("bk/set.zip/docs/deep/"), true, false);
  EXPECT_EQ(Page.Folder(), Path("bk/set.zip/docs/deep"));
  EXPECT_EQ(Rows(Page.FileList()), QStringList{"b.txt"});
  Page.ShowFolder(Path("bk/set.zip/gone"), true, false);
  EXPECT_EQ(Page.Folder(), Path("bk/set.zip"));
  EXPECT_EQ(Rows(Page.FileList()), QStringList{"top.txt"});
}

// A header click sorts the list, and the files picked stay picked whatever their row.
TEST_F(DirectoryPage, SortingKeepsThePickedFilesAndTheirOrderFollowsTheList) {
  ASSERT_TRUE(QDir().mkpath(Path("few")));
  // Sizes 3, 1 and 2 give an order by size (B, c, a) that differs from the order by name.
  WriteBytes(Path("few/a.txt"), 3);
  WriteBytes(Path("few/B.txt"), 1);
  WriteBytes(Path("few/c.txt"), 2);
  // The header needs a real geometry before a click can hit one of its sections.
  Page.resize(700, 400);
  Page.show();
  Page.ShowFolder(Path("few"), true, true);
  // Sorting by name ignores case; a plain code point order would put B.txt first.
  EXPECT_EQ(Rows(Page.FileList()), (QStringList{"a.txt", "B.txt", "c.txt"}));
  Page.SelectFiles({"a.txt", "c.txt"});
  EXPECT_EQ(Page.CurrentFile(), "c.txt");

  ClickHeader(Page.FileList(), 1);  // by size
  EXPECT_EQ(Rows(Page.FileList()), (QStringList{"B.txt", "c.txt", "a.txt"}));
  // The selection comes back in row order, not in the order of picking: c.txt (2 bytes) now stands
  // above a.txt (3 bytes).
  EXPECT_EQ(Page.SelectedFiles(), (QStringList{"c.txt", "a.txt"}));
  EXPECT_EQ(Page.CurrentFile(), "c.txt");
  ClickHeader(Page.FileList(), 1);  // again: the other way
  EXPECT_EQ(Rows(Page.FileList()), (QStringList{"a.txt", "c.txt", "B.txt"}));
  EXPECT_EQ(Page.SelectedFiles(), (QStringList{"a.txt", "c.txt"}));

  // The keys of the list: Ctrl+A there selects every file.
  Page.FileList()->setFocus();
  QTest::keyClick(Page.FileList(), Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(Page.SelectedFiles().size(), 3);
}

// A folder of 10^5 files lists, sorts and selects every one of them.
TEST_F(DirectoryPage, AHundredThousandFilesAreListedSortedAndPicked) {
  constexpr int kFiles = 100000;
  ASSERT_TRUE(QDir().mkpath(Path("many")));
  for (int i = 0; i < kFiles; ++i) {
    // Padding to six digits makes name order equal number order: 7 gives f000007.txt, which sorts
    // before f000010.txt.
    QFile file(Path("many/f%1.txt").arg(i, 6, 10, QChar(u'0')));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  Page.ShowFolder(Path("many"), true, true);
  const QAbstractItemModel* model = Page.FileList()->model();
  ASSERT_EQ(model->rowCount(), kFiles);
  EXPECT_EQ(model->index(kFiles - 1, 0).data().toString(), "f099999.txt");
  Page.SelectFiles({"f000007.txt", "f099998.txt"});
  Page.FileList()->sortByColumn(0, Qt::DescendingOrder);
  EXPECT_EQ(model->index(0, 0).data().toString(), "f099999.txt");
  // Picked while the list was ascending and read after it was turned round, so the higher number
  // comes first.
  EXPECT_EQ(Page.SelectedFiles(), (QStringList{"f099998.txt", "f000007.txt"}));
  Page.SelectAll(true);
  const QStringList all = Page.SelectedFiles();
  ASSERT_EQ(all.size(), kFiles);
  EXPECT_EQ(all.front(), "f099999.txt");
  EXPECT_EQ(all.back(), "f000000.txt");
}

}  // namespace
