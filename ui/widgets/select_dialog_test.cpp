/*
 * Runs the select dialog both modally, where a callback presses a button or key and the returned
 * number is checked, and unshown, where prepare() alone lays out the controls for measuring. The
 * modal tests fix the result code: the answer's zero-based index, plus 256 for a ticked box, or -1
 * for every way of cancelling tried here. The layout tests check rows, tab order, cut-off texts
 * and the width the dialog takes from its buttons or its question.
 */
#include "ui/widgets/select_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#include "tests/support/widgets/widget_checks.h"

namespace {

const QStringList kTwo{QStringLiteral("&Overwrite"), QStringLiteral("&Keep both")};
const QStringList kFour{QStringLiteral("&One"), QStringLiteral("&Two"), QStringLiteral("T&hree"),
                        QStringLiteral("&Four")};

// The answer object must exist before ShowSelectDialog, which does not return until the dialog is
// closed. The check of answered() catches a run in which the action was never called.
int Select(const QStringList& answers, const QString& option, int pre,
           const std::function<void(QWidget&)>& action) {
  const TModalAnswer answer(action);
  const int result =
      ShowSelectDialog(QStringLiteral("File exists"), QStringLiteral("What now?"),
                       TMsgDlgType::mtConfirmation, false, answers, option, 0, pre, QString());
  EXPECT_TRUE(answer.answered());
  return result;
}

QPushButton* Button(QWidget& d, const char* name) {
  return d.findChild<QPushButton*>(QString::fromLatin1(name));
}

TEST(SelectDialogTest, AnswersCancelAndTheCheckBox) {
  EXPECT_EQ(Select(kTwo, QString(), 0, [](QWidget& d) { Button(d, "btAnswer1")->click(); }), 1);
  EXPECT_EQ(Select(kTwo, QString(), 0,
                   [](QWidget& d) { QTest::keyClick(d.focusWidget(), Qt::Key_Escape); }),
            -1);
  EXPECT_EQ(Select(kTwo, QString(), 0, [](QWidget& d) { d.close(); }), -1);
  // Preselection 256 + 1: ticked, the second answer focused; the first answer with
  // the box still ticked gives 256.
  EXPECT_EQ(Select(kTwo, QStringLiteral("&Apply to all"), 257,
                   [](QWidget& d) {
                     EXPECT_TRUE(d.findChild<QCheckBox*>(QStringLiteral("cbOption"))->isChecked());
                     EXPECT_EQ(d.focusWidget(), Button(d, "btAnswer1"));
                     Button(d, "btAnswer0")->click();
                   }),
            256);
  // Enter presses the focused button; 9 focuses the cancel button.
  EXPECT_EQ(Select(kTwo, QString(), 9,
                   [](QWidget& d) { QTest::keyClick(d.focusWidget(), Qt::Key_Return); }),
            -1);
  // The box is ticked before Cancel is pressed, so a result that added 256 to the cancel code
  // would show up as 255 instead of -1.
  EXPECT_EQ(Select(kTwo, QStringLiteral("&Apply to all"), 0,
                   [](QWidget& d) {
                     d.findChild<QCheckBox*>(QStringLiteral("cbOption"))->setChecked(true);
                     Button(d, "btCancel")->click();
                   }),
            -1);  // a cancel does not report the box
}

TEST(SelectDialogTest, ButtonsStandInRowsOfThreeAndTabInOrder) {
  TSelectDialog d;
  d.prepare(DefaultPos, QStringLiteral("t"), QStringLiteral("Which?"), TMsgDlgType::mtConfirmation,
            false, kFour, QStringLiteral("&Remember"), 0, 0, QString());
  const auto y = [&d](const char* b) { return Button(d, b)->y(); };
  EXPECT_EQ(y("btAnswer0"), y("btAnswer2"));
  // With three buttons to a row, the fourth answer opens the second row, and Cancel stands in that
  // same row under the third answer, flush with its right edge.
  EXPECT_GT(y("btAnswer3"), y("btAnswer2"));
  EXPECT_EQ(y("btAnswer3"), y("btCancel"));
  EXPECT_EQ(Button(d, "btCancel")->geometry().right(), Button(d, "btAnswer2")->geometry().right());
  // Keyboard focus exists only in an active window, so the tab walk would tell nothing without
  // this step.
  ASSERT_TRUE(ActivateWindow(d));
  Button(d, "btAnswer0")->setFocus();
  EXPECT_EQ(TabOrder(d), QStringList({QStringLiteral("btAnswer0"), QStringLiteral("btAnswer1"),
                                      QStringLiteral("btAnswer2"), QStringLiteral("btAnswer3"),
                                      QStringLiteral("cbOption"), QStringLiteral("btCancel")}));
  EXPECT_EQ(CutOffTexts(d), QStringList());
}

TEST(SelectDialogTest, AWideQuestionWidensTheDialog) {
  TSelectDialog narrow, wide;
  narrow.prepare(DefaultPos, QStringLiteral("t"), QStringLiteral("Short?"), TMsgDlgType::mtCustom,
                 false, kTwo, QString(), 0, 0, QString());
  const QString question(120, QLatin1Char('m'));
  wide.prepare(DefaultPos, QStringLiteral("t"), question, TMsgDlgType::mtCustom, false, kTwo,
               QString(), 0, 0, QString());
  // The factor 3 counts the two answers and Cancel: with a short question the button row sets the
  // width.
  EXPECT_EQ(narrow.width(), 70 + 3 * Button(narrow, "btCancel")->width());
  // At 120 wide letters the question outgrows the button row, so the expected width follows the
  // measured text and no longer the buttons.
  EXPECT_EQ(wide.width(), 50 + wide.fontMetrics().horizontalAdvance(question) + 4 + 10);
}

}  // namespace
