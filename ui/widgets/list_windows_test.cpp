/*
 * Exercises the pop-up list, the string list dialogs and the text window through the real widgets,
 * found by their object names. Modal calls block until their window closes, so each test sets up
 * its answer first: a TModalAnswer callback or a queued timer that looks at the window and ends
 * it. What the callback sees is copied into locals and compared after the call returns.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "tests/support/widgets/widget_checks.h"
#include "ui/wait_seconds.h"
#include "ui/widgets/list_select_dialog.h"
#include "ui/widgets/show_text_window.h"
#include "ui/widgets/string_list_dialog.h"

namespace {

// Gives null when no list has that name; callers use the result without a check, so a renamed
// widget crashes the test instead of failing an expectation.
QListWidget* List(QWidget& w, const char* name) {
  return w.findChild<QListWidget*>(QString::fromLatin1(name));
}

TEST(ListSelectDialogTest, AClickReportsTheEntrysNumberAndCloses) {
  TListSelectDialog popup;
  // Sorting is on from the start, so the rows become daily (7), hourly (0), monthly (30), whatever
  // the order of adding. The row numbers below count in that order: row 2 reports 30, row 1
  // reports 0.
  popup.AddItem(QStringLiteral("monthly"), 30);
  popup.AddItem(QStringLiteral("daily"), 7);
  popup.Add(QStringLiteral("hourly"));
  QSignalSpy selected(&popup, &TListSelectDialog::OnSelect);
  popup.ShowList(QPoint(10, 10), 0);
  ASSERT_TRUE(popup.isVisible());
  QListWidget* list = List(popup, "lbSelect");
  EXPECT_EQ(list->item(0)->text(), QStringLiteral("daily"));  // sorted
  EXPECT_EQ(list->verticalScrollBar()->isVisible(), false);
  EXPECT_GE(list->viewport()->height(), 3 * list->sizeHintForRow(0));  // every entry shows

  const QRect second = list->visualItemRect(list->item(2));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
  ASSERT_EQ(selected.size(), 1);
  EXPECT_EQ(selected.front().front().toInt(), 30);
  EXPECT_FALSE(popup.isVisible());

  // Enter on the current entry; an entry added without a number reports 0.
  popup.ShowList(QPoint(10, 10), 0);
  // Closing keeps the entries, so the same list pointer and rows serve for every showing.
  list->setCurrentRow(1);
  QTest::keyClick(list, Qt::Key_Return);
  ASSERT_EQ(selected.size(), 2);
  EXPECT_EQ(selected.back().front().toInt(), 0);

  // Esc closes without a choice.
  popup.ShowList(QPoint(10, 10), 0);
  QTest::keyClick(list, Qt::Key_Escape);
  EXPECT_FALSE(popup.isVisible());
  EXPECT_EQ(selected.size(), 2);
}

TEST(ListSelectDialogTest, SizesToItsEntriesOrScrolls) {
  TListSelectDialog popup;
  popup.ShowList(QPoint(10, 10), 0);
  EXPECT_FALSE(popup.isVisible());  // an empty list shows nothing

  // Sorted as text, "> entry 9" would come last and row 39 would not hold "> entry 39".
  popup.SetSorted(false);
  QStringList many;
  for (int i = 0; i < 40; ++i) many << QStringLiteral("entry %1").arg(i);
  popup.AddList(many, QStringLiteral("> "));
  // 40 rows of at least 17 pixels need 680 or more, so the limit of 200 decides the height and the
  // list has to scroll.
  popup.ShowList(QPoint(10, 10), 200);
  EXPECT_EQ(popup.height(), 200);
  EXPECT_EQ(List(popup, "lbSelect")->item(39)->text(), QStringLiteral("> entry 39"));
  EXPECT_TRUE(List(popup, "lbSelect")->verticalScrollBar()->isVisible());
  popup.close();

  popup.SetWidth(400);
  // Replaces the 40 entries. Sorting is still off, so index 1 is "b"; two one-letter entries need
  // far less than 400 pixels, which leaves the width to SetWidth.
  popup.Assign({QStringLiteral("a"), QStringLiteral("b")}, 1);
  EXPECT_EQ(List(popup, "lbSelect")->currentRow(), 1);
  popup.ShowList(QPoint(10, 10), 200);  // taller than two entries: fits them
  EXPECT_LT(popup.height(), 200);
  EXPECT_EQ(popup.width(), 400);
  popup.close();
}

TEST(StringListDialogTest, ModalListWithStatusAndClose) {
  QStringList seen;
  QString status;
  // Has to exist before ShowStringListDialog, which returns only once the dialog is closed.
  const TModalAnswer answer([&](QWidget& d) {
    for (int i = 0; i < List(d, "lbStrings")->count(); ++i)
      seen << List(d, "lbStrings")->item(i)->text();
    status = d.findChild<QLabel*>(QStringLiteral("laStatus"))->text();
    QTest::keyClick(d.focusWidget(), Qt::Key_Return);  // "Close" is the default button
  });
  ShowStringListDialog(DefaultPos, QStringLiteral("Export"), QStringLiteral("Left out:"),
                       QStringLiteral("2 task files"),
                       {QStringLiteral("a.buj"), QStringLiteral("b.buj")});
  EXPECT_TRUE(answer.answered());
  EXPECT_EQ(seen, QStringList({QStringLiteral("a.buj"), QStringLiteral("b.buj")}));
  EXPECT_EQ(status, QStringLiteral("2 task files"));
}

TEST(StringListDialogTest, StatusListInACornerFedLineByLine) {
  ShowStatusList(TStatusListPos::spTopRight, QStringLiteral("Errors"),
                 QStringLiteral("Errors of the run:"));
  for (const char* line : {"one", "two", "three"}) AddStatusListItem(QString::fromLatin1(line));
  TShowStringListDialog* d = StatusListDialogForTests();
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(d->isVisible());
  EXPECT_FALSE(d->isModal());
  EXPECT_EQ(List(*d, "lbStrings")->count(), 3);
  EXPECT_FALSE(d->findChild<QWidget*>(QStringLiteral("paBottom"))->isVisible());
  EXPECT_FALSE(d->windowFlags().testFlag(Qt::WindowCloseButtonHint));
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  // QRect::right() is the last column inside, hence the + 1. With an area from 0 to 1919 and a
  // dialog 300 wide, x is 1919 + 1 - 300 - 5 = 1615, a gap of 5 pixels.
  EXPECT_EQ(d->x(), area.right() + 1 - d->width() - 5);
  EXPECT_EQ(d->y(), area.top() + 5);

  CloseStatusList();
  EXPECT_FALSE(d->isVisible());
  // The same dialog object is expected to serve again, so d is still used here; the three items of
  // the first showing must be gone.
  ShowStatusList(TStatusListPos::spBottomLeft, QStringLiteral("Errors"), QString());
  EXPECT_EQ(List(*d, "lbStrings")->count(), 0);  // starts empty
  EXPECT_EQ(d->x(), area.left() + 5);
  CloseStatusList();
}

TEST(TextWindowTest, ModalWithOkOrTimedWithoutButtons) {
  QString text;
  const TModalAnswer answer([&](QWidget& d) {
    text = d.findChild<QPlainTextEdit*>(QStringLiteral("memShow"))->toPlainText();
    EXPECT_TRUE(d.findChild<QPushButton*>(QStringLiteral("btnOK"))->isVisible());
    // Ends the modal window; without it ShowTextWindow would not return.
    QTest::keyClick(d.focusWidget(), Qt::Key_Escape);
  });
  ShowTextWindow(QStringLiteral("Info"), QStringLiteral("line 1\r\nline 2"), 0);
  EXPECT_TRUE(answer.answered());
  // QPlainTextEdit hands its text back with plain line feeds, so the CRLF that went in comes out
  // as one "\n".
  EXPECT_EQ(text, QStringLiteral("line 1\nline 2"));

  // Both start at the value that fails the checks below, so a callback that finds no window cannot
  // pass the test.
  bool shown = false, buttons = true;
  // Queued before the blocking call and run by the event loop inside it. Firing the wait timer at
  // the end spares the test the real three seconds.
  QTimer::singleShot(0, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w->objectName() != QStringLiteral("frmShow") || !w->isVisible()) continue;
      shown = true;
      buttons = w->findChild<QWidget*>(QStringLiteral("panButtons"))->isVisible();
    }
    FireTimer(*QCoreApplication::instance(), kWaitSecondsTimer);  // the three seconds are up
  });
  ShowTextWindow(QStringLiteral("Info"), QStringLiteral("shown for a while"), 3);
  EXPECT_TRUE(shown);
  EXPECT_FALSE(buttons);
}

TEST(TextWindowTest, AnEmptyTextShowsNothing) {
  // Only acts if a window does appear: it closes it, so a mistake shows up as a failed expectation
  // and not as a test that hangs.
  const TModalAnswer answer([](QWidget& d) { d.close(); });
  ShowTextWindow(QStringLiteral("Info"), QString(), 0);
  EXPECT_FALSE(answer.answered());
}

}  // namespace
