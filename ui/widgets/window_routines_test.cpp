/*
 * Checks the shared window routines on real widgets. Positions go through RestoreFormPos and
 * SaveFormPos on the primary monitor, file types are read back from the widgets inside Qt's own
 * file dialog, and AppendToEdit is tried on a field without focus. ListedNames bridges the
 * dialog's asynchronous reading of its folder.
 */
#include "ui/widgets/window_routines.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListView>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include "platform/testing/qt_printers.h"
#include "tests/support/widgets/widget_checks.h"
#include "ui/form_position.h"

namespace {

// Fills the single-monitor and the multi-monitor pair alike, so the expected place does not depend
// on which pair is used.
TFormPos Stored(int x, int y, int w, int h, int dpi) {
  TFormPos pos;
  pos.xprim = pos.xmult = x;
  pos.yprim = pos.ymult = y;
  pos.w = w;
  pos.h = h;
  pos.dpi = dpi;
  return pos;
}

TEST(FormPosTest, RestoreKeepsTheWindowOnTheMonitorAndSaveReadsItBack) {
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  QWidget form;
  form.setMinimumWidth(500);
  // The stored x lies far beyond the right edge and must be pulled back. On an area starting at 0
  // and 1920 wide, x becomes 1920 - 400 - 50 = 1470.
  TFormPos pos = Stored(area.right() + 4000, area.top() + 40, 400, 300, kFormPosDpi);
  RestoreFormPos(pos, form);
  EXPECT_EQ(form.size(), QSize(500, 300));  // the window's own minimum wins
  EXPECT_EQ(pos.w, 400);
  EXPECT_EQ(pos.wdiff, 100);
  // placed by the stored width: 50 before the right edge
  EXPECT_EQ(form.pos(), QPoint(area.left() + area.width() - 400 - 50, area.top() + 40));

  TFormPos saved;
  SaveFormPos(saved, form);
  EXPECT_EQ(saved, TFormPos()) << "a hidden window stores nothing";
  ASSERT_TRUE(ActivateWindow(form));
  SaveFormPos(saved, form);
  EXPECT_EQ(QPoint(saved.xprim, saved.yprim), form.pos());
  EXPECT_EQ(QSize(saved.w, saved.h), QSize(500, 300));
  // The multi-monitor pair keeps its default of (0, 0).
  EXPECT_EQ(QPoint(saved.xmult, saved.ymult), QPoint()) << "one monitor: the single-monitor pair";
}

TEST(FormPosTest, ASizeStoredAtAnotherDensityLeavesTheDesignedSize) {
  QWidget form;
  form.resize(640, 480);
  // 144 is not kFormPosDpi, so the stored 300 x 200 is ignored and pos takes over the window's 640
  // x 480.
  TFormPos pos = Stored(100, 100, 300, 200, 144);
  RestoreFormPos(pos, form);
  EXPECT_EQ(form.size(), QSize(640, 480));
  EXPECT_EQ(QSize(pos.w, pos.h), QSize(640, 480));
  EXPECT_EQ(pos.wdiff, 0);
}

// The names that the dialog's file list shows, once its folder is read.
QStringList ListedNames(QFileDialog& dialog, int expected) {
  // Finds the list by the object name Qt gives it, which exists only in Qt's own dialog, not in a
  // native one.
  auto* view = dialog.findChild<QListView*>(QStringLiteral("listView"));
  if (!view) return {QStringLiteral("no list")};
  QStringList names;
  // The dialog reads its folder on a thread of its own.
  const bool read = QTest::qWaitFor([&] {
    // The wait calls this repeatedly, so each attempt starts from an empty list; otherwise names
    // would pile up and reach the expected count too early.
    names.clear();
    const QModelIndex root = view->rootIndex();
    for (int r = 0; r < view->model()->rowCount(root); ++r)
      names << view->model()->index(r, 0, root).data().toString();
    return names.size() >= expected;
  });
  if (!read) names << QStringLiteral("(folder not read)");
  // Sorting makes the result independent of the view's order. It compares by character code, so
  // "B.BUJ" comes before "a.buj".
  names.sort();
  return names;
}

TEST(FileTypesTest, TheDialogShowsNamesAndMatchesMasksWithoutRegardToCase) {
  QTemporaryDir dir;
  for (const char* name : {"a.buj", "B.BUJ", "c.txt"}) {
    QFile f(dir.filePath(QString::fromLatin1(name)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  QFileDialog dialog(nullptr, QString(), dir.path());
  // Must be set before the child widgets are looked up and the dialog is shown.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  // The text ends with a bar, which must not produce a fourth, empty type.
  SetFileTypes(dialog, QStringLiteral("Task files|*.buj|Texts|*.txt|All files|*.*|"));
  auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
  ASSERT_NE(types, nullptr);
  QStringList shown;
  for (int i = 0; i < types->count(); ++i) shown << types->itemText(i);
  EXPECT_EQ(shown, QStringList({QStringLiteral("Task files"), QStringLiteral("Texts"),
                                QStringLiteral("All files")}));
  dialog.show();
  // The first type, *.buj, is in force: it takes B.BUJ despite its capitals and leaves out c.txt.
  EXPECT_EQ(ListedNames(dialog, 2),
            QStringList({QStringLiteral("B.BUJ"), QStringLiteral("a.buj")}));

  // A second call replaces the three types instead of adding to them.
  SetFileTypes(dialog, QStringLiteral("Texts|*.txt"));
  EXPECT_EQ(types->count(), 1);
  EXPECT_EQ(dialog.nameFilters().size(), 1);
}

TEST(AppendToEditTest, AppendsFocusesAndLeavesTheCaretAtTheEnd) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* line = new QLineEdit(QStringLiteral("abc"));
  auto* other = new QLineEdit;
  layout->addWidget(line);
  layout->addWidget(other);
  ASSERT_TRUE(ActivateWindow(window));

  // Starts from the opposite of every expected result: focus elsewhere, the caret away from the
  // end and "ab" selected.
  other->setFocus();
  line->setCursorPosition(1);
  line->setSelection(0, 2);
  AppendToEdit(*line, QStringLiteral("dé"));
  EXPECT_EQ(line->text(), QStringLiteral("abcdé"));
  EXPECT_TRUE(line->hasFocus());
  // Three characters of "abc" plus two of "dé" put the end at 5.
  EXPECT_EQ(line->cursorPosition(), 5);
  EXPECT_FALSE(line->hasSelectedText());
}

}  // namespace
