/*
 * Drives the preview dialog through its child widgets, found by object name, and through Find. The
 * tests cover the folder choice, the search and its end message, Return in the search field, the
 * stored placement and the batched filling of a large list. Only the test of the Return key shows
 * the dialog; the others work on what Prepare and Init set up.
 */
#include "ui/widgets/file_preview_dialog.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include "foundation/mem_ini_file.h"
#include "tests/support/widgets/widget_checks.h"
#include "ui/widgets/file_preview_model.h"
#include "ui/widgets/testing/dialog_driver.h"
#include "ui/widgets/testing/message_closer.h"

namespace {

QTableView* View(const TShowFilePreview& d) { return Child<QTableView>(d, "lvFiles"); }
QAbstractItemModel* Model(const TShowFilePreview& d) { return View(d)->model(); }

// A leading * or # marks a folder and a space a file; the bars separate the columns, and the
// number is the folder's count of files.
QList<TSelectionLine> SampleList() {
  return {{"*./", 2},
          {" Report.TXT|2024-01-02 03:04|1 KB", 0},
          {" notes.md|2024-01-02 03:05|2 KB", 0},
          {"*./empty/", 0},
          {"#./cache/", 0},
          {"*./docs/", 1},
          {" annual report.pdf|2024-02-01 10:00|5 MB", 0}};
}

QStringList Names(const TShowFilePreview& d) {
  QStringList names;
  for (int row = 0; row < Model(d)->rowCount(); ++row)
    names << Model(d)->index(row, 0).data().toString();
  return names;
}

void Choose(TShowFilePreview& d, int index) {
  auto* box = Child<QComboBox>(d, "cbShowDirs");
  box->setCurrentIndex(index);
  // setCurrentIndex does not emit activated, the signal the dialog listens to, so it is sent by
  // hand.
  Q_EMIT box->activated(index);
}

}  // namespace

TEST(FilePreviewDialogTest, FolderChoiceFiltersTheRowsOfTheList) {
  const QList<TSelectionLine> list = SampleList();
  TShowFilePreview d;
  d.Prepare("Preview of backup selection", "/home/user/a/very/long/path/to/the/folder/docs",
            "3 files totaling 5 MB", {}, list);
  EXPECT_EQ(d.windowTitle(), "Preview of backup selection");
  EXPECT_EQ(Child<QLabel>(d, "lbHint")->text(), "3 files totaling 5 MB");
  EXPECT_LE(Child<QLabel>(d, "lbBase")->toolTip().size(), 200);
  // "Only selected" is the start without options: no "#" folders.
  EXPECT_EQ(Names(d), (QStringList{"./", "Report.TXT", "notes.md", "./empty/", "./docs/",
                                   "annual report.pdf"}));
  Choose(d, 2);  // only not empty
  EXPECT_EQ(Names(d),
            (QStringList{"./", "Report.TXT", "notes.md", "./docs/", "annual report.pdf"}));
  Choose(d, 0);  // all
  // All seven entries, now with ./cache/ in row 4, whose second column says that it is excluded.
  EXPECT_EQ(Model(d)->rowCount(), 7);
  EXPECT_EQ(Model(d)->index(4, 1).data().toString(), "excluded");
  EXPECT_EQ(Model(d)->index(0, 1).data().toString(), "2 files");
  EXPECT_EQ(Model(d)->index(1, 2).data().toString(), "1 KB");
  EXPECT_EQ(Model(d)->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "Modified");

  d.Prepare("t", "/", "", {.Exclude = true, .NoDirSel = true, .ShowCrTm = true}, list);
  // The dialog was never shown, so isVisible would be false in any case; isVisibleTo tells whether
  // the box itself is hidden.
  EXPECT_FALSE(Child<QComboBox>(d, "cbShowDirs")->isVisibleTo(&d));
  EXPECT_EQ(Model(d)->rowCount(), 5);
  EXPECT_EQ(Model(d)->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "Created");
}

TEST(FilePreviewDialogTest, FindAndFindNextWalkTheMatchesThenReportTheEnd) {
  const QList<TSelectionLine> list = SampleList();
  TMessageCloser messages;
  TShowFilePreview d;
  d.Prepare("t", "/", "", {}, list);
  Child<QLineEdit>(d, "edSearch")->setText("REPORT");
  // The search ignores case: REPORT matches Report.TXT in row 1 and annual report.pdf in row 5.
  // The latter is entry 6 of the list, one row higher as ./cache/ is filtered out.
  ASSERT_TRUE(d.Find(false));
  EXPECT_EQ(View(d)->currentIndex().row(), 1);
  ASSERT_TRUE(d.Find(true));
  EXPECT_EQ(View(d)->currentIndex().row(), 5);
  EXPECT_FALSE(d.Find(true));
  EXPECT_EQ(messages.texts, QStringList{"No more matches found!"});
  ASSERT_TRUE(d.Find(false));  // Find starts again from the top
  EXPECT_EQ(View(d)->currentIndex().row(), 1);

  const QList<TSelectionLine> empty;
  d.Prepare("t", "/", "", {}, empty);
  EXPECT_EQ(Model(d)->rowCount(), 0);
  EXPECT_FALSE(d.Find(false));
  EXPECT_EQ(messages.texts.size(), 2);
}

// Return in the search field finds the next match and leaves the list open.
TEST(FilePreviewDialogTest, ReturnInTheSearchFieldSearchesAndKeepsTheListOpen) {
  const QList<TSelectionLine> list = SampleList();
  TShowFilePreview d;
  d.Prepare("t", "/", "", {}, list);
  // isVisible tells below whether Return closed the dialog, so it has to be shown first.
  d.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
  auto* search = Child<QLineEdit>(d, "edSearch");
  search->setFocus();
  QTest::keyClicks(search, "REPORT");
  // No match yet, so this Return searches from the top; the next one continues after row 1.
  QTest::keyClick(search, Qt::Key_Return);
  EXPECT_TRUE(d.isVisible());
  EXPECT_EQ(View(d)->currentIndex().row(), 1);
  QTest::keyClick(search, Qt::Key_Return);
  EXPECT_TRUE(d.isVisible());
  EXPECT_EQ(View(d)->currentIndex().row(), 5);
  QTest::keyClick(View(d), Qt::Key_Return);  // elsewhere Return still presses OK
  EXPECT_FALSE(d.isVisible());
}

TEST(FilePreviewDialogTest, PlacementIsKeptInThePreviewSection) {
  QTemporaryDir dir;
  const QString ini = dir.filePath("Korvane.ini");
  const QList<TSelectionLine> list = SampleList();
  {
    // The destructor writes the file, so the dialog has to be gone before the file is read.
    TShowFilePreview d;
    d.Init(ini);
    d.Prepare("t", "/", "", {}, list);
    d.resize(500, 333);
  }
  EXPECT_EQ(TMemIniFile(ini).ReadInteger("Preview", "Height", 0), 333);
  TShowFilePreview again;
  again.Init(ini);
  EXPECT_EQ(again.size(), QSize(500, 333));
}

// A large list paints from its first batch and takes the rest from the event loop; a
// search reaches entries the view has not taken yet, and a new folder choice starts a
// fill of its own that no batch of the old one adds to.
TEST(FilePreviewDialogTest, ALargeListFillsInBatchesAndIsSearchedWhole) {
  QList<TSelectionLine> list;
  list.reserve(100003);
  list.append({"*./", 100000});
  for (int i = 0; i < 100000; ++i)
    list.append({QStringLiteral(" file%1.dat|2024-01-01 00:00|1 KB").arg(i), 0});
  list.append({"#./cache/", 0});
  list.append({"*./empty/", 0});
  TMessageCloser messages;
  TShowFilePreview d;
  d.Prepare("t", "/", "", {.NotEmpty = true}, list);
  auto* model = static_cast<TFilePreviewModel*>(Model(d));
  // Only the first batch is there: more than 20 rows, yet not the whole list.
  EXPECT_GT(model->rowCount(), 20);
  EXPECT_LT(model->rowCount(), 100001);
  // The match is the last file, in row 100000, so Find has to fill the model first. Both trailing
  // folders have no files and are filtered out, which leaves 100001 rows.
  Child<QLineEdit>(d, "edSearch")->setText("file99999.dat");
  ASSERT_TRUE(d.Find(false)) << messages.texts.join(' ').toStdString();
  EXPECT_EQ(View(d)->currentIndex().data().toString(), "file99999.dat");
  EXPECT_EQ(model->rowCount(), 100001);

  // Two fills begun before the event loop runs: only the second one adds rows.
  Choose(d, 2);
  Choose(d, 0);
  // The bound makes a fill that never completes fail the test instead of hanging it.
  for (int turn = 0; turn < 1000 && !model->Complete(); ++turn) QCoreApplication::processEvents();
  ASSERT_TRUE(model->Complete());
  // One more turn gives a leftover batch of the first fill the chance to show up as surplus rows.
  QCoreApplication::processEvents();
  ASSERT_EQ(model->rowCount(), 100003);
  // Row 0 is the root, so file i stands in row i + 1, followed by the two folders.
  EXPECT_EQ(model->index(100000, 0).data().toString(), "file99999.dat");
  EXPECT_EQ(model->index(100001, 1).data().toString(), "excluded");
  EXPECT_EQ(model->index(100002, 0).data().toString(), "./empty/");
}
