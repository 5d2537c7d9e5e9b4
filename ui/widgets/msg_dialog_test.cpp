/*
 * Checks the message dialog in two ways. The modal tests pass an action to a TModalAnswer, call
 * one of the routines and compare the result once the action has closed the dialog. The shape
 * tests call prepare() on a dialog of their own and read titles, sizes and visibility, mostly
 * without showing it. The small factories at the top build the actions, so that the table of
 * answers can pair each way of closing with its result.
 */
#include "ui/widgets/msg_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include "tests/support/widgets/widget_checks.h"
#include "ui/widgets/style_utils.h"

namespace {

// What a user does with the dialog once it is open.
using TAction = std::function<void(QWidget&)>;

// Sends the key to the widget that has the focus, as a real key press would go, and to the dialog
// itself when none has it.
TAction Key(Qt::Key key) {
  return [key](QWidget& d) { QTest::keyClick(d.focusWidget() ? d.focusWidget() : &d, key); };
}
// Finds the button by its object name, which stands for the slot and not the caption: btCenter is
// No in one type and Retry in another.
TAction Click(const char* button) {
  return [button](QWidget& d) { d.findChild<QPushButton*>(QString::fromLatin1(button))->click(); };
}
TAction CloseBox() {
  return [](QWidget& d) { d.close(); };
}
// Expects the dialog to have a timer that can be fired, so a case fails here if its dialog is not
// timed.
TAction Timer() {
  return [](QWidget& d) { EXPECT_TRUE(FireTimer(d)); };
}

// Takes the call as a function because it blocks: the answer object has to be in place before
// show() runs.
int Answer(const TAction& action, const std::function<int()>& show) {
  const TModalAnswer answer(action);
  const int result = show();
  EXPECT_TRUE(answer.answered());
  return result;
}

// One row of the table; what names the row in a failure message. Boolean routines are converted to
// int, so their result is 0 or 1 beside the modal results of the others.
struct TAnswerCase {
  const char* what;
  std::function<int()> show;
  TAction action;
  int result;
};

const QString kText = QStringLiteral("Go on?");

int Msg(TMsgDialogType type, TMsgDlgBtn button, int delay = 0) {
  return ShowMsgDialog(DefaultPos, kText, delay, type, button, TDefaultMonitor::dmActiveForm);
}

TEST(MsgDialogTest, EachWayOfClosingGivesItsResult) {
  using T = TMsgDialogType;
  using B = TMsgDlgBtn;
  // Esc gives No in a plain confirmation but Cancel in the yes-no type, since it presses whichever
  // button stands last. The timed cases use an ordinary letter and the space bar to show that the
  // key does not matter.
  const TAnswerCase cases[] = {
      {"confirm Esc presses No", [] { return int(ConfirmMsg(kText)); }, Key(Qt::Key_Escape), 0},
      {"confirm Enter presses Yes", [] { return int(ConfirmMsg(kText)); }, Key(Qt::Key_Return), 1},
      {"confirm No default", [] { return Msg(T::mdtConfirm, B::mbNo); }, Key(Qt::Key_Enter), mrNo},
      {"yes-no close box", [] { return Msg(T::mdtConfirmYesNo, B::mbYes); }, CloseBox(), mrCancel},
      {"yes-no left", [] { return Msg(T::mdtConfirmYesNo, B::mbYes); }, Click("btLeft"), mrYes},
      {"yes-no center", [] { return Msg(T::mdtConfirmYesNo, B::mbYes); }, Click("btCenter"), mrNo},
      {"yes-no Esc", [] { return Msg(T::mdtConfirmYesNo, B::mbYes); }, Key(Qt::Key_Escape),
       mrCancel},
      {"confirm-error yes is OK", [] { return Msg(T::mdtConfirmError, B::mbYes); },
       Click("btCenter"), mrOk},
      {"retry button", [] { return int(ConfirmRetryMsg(kText)); }, Click("btCenter"), 1},
      {"retry F11", [] { return Msg(T::mdtConfirmRetry, B::mbYes); }, Key(Qt::Key_F11), mrCancel},
      {"retry Esc", [] { return Msg(T::mdtConfirmRetry, B::mbYes); }, Key(Qt::Key_Escape),
       mrCancel},
      {"info close", [] { return InfoMsg(kText); }, Click("btClose"), mrCancel},
      {"timed error timer", [] { return ErrorMsg(kText, 5); }, Timer(), mrCancel},
      {"timed error any key", [] { return ErrorMsg(kText, 5); }, Key(Qt::Key_A), mrCancel},
      {"hint timer", [] { return MsgDialog(kText, T::mdtCustom); }, Timer(), mrCancel},
      {"hint any key", [] { return MsgDialog(kText, T::mdtCustom); }, Key(Qt::Key_Space), mrCancel},
      {"cancel-confirm cancel stops", [] { return int(ConfirmCancelMsg(kText)); }, Click("btClose"),
       1},
  };
  for (const TAnswerCase& c : cases) EXPECT_EQ(Answer(c.action, c.show), c.result) << c.what;
}

TEST(MsgDialogTest, EnterDoesNothingWithoutADefaultButton) {
  const TModalAnswer answer([](QWidget& d) {
    // The focus is on the message and not on a button, so Enter could act only through a default
    // button. The click below then ends the modal loop, which would otherwise never return.
    QTest::keyClick(d.focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(d.isVisible());
    d.findChild<QPushButton*>(QStringLiteral("btCenter"))->click();
  });
  EXPECT_TRUE(ConfirmRetryMsg(kText));
}

TEST(MsgDialogTest, AnEmptyTextShowsNothing) {
  // Should a dialog open after all, this closes it, so that the test fails instead of hanging.
  const TModalAnswer answer([](QWidget& d) { d.close(); });
  EXPECT_EQ(InfoMsg(QString()), mrNone);
  EXPECT_FALSE(ConfirmMsg(QString()));
  // False means that the action is not stopped, unlike an answer of Cancel.
  EXPECT_FALSE(ConfirmCancelMsg(QString()));
  EXPECT_FALSE(answer.answered());
}

TEST(MsgDialogTest, ShapeFollowsTheType) {
  // The dialogs of this test are never shown, which is why visibility is asked with isVisibleTo()
  // relative to the dialog.
  TShowMsgDialog info;
  ASSERT_TRUE(info.prepare(DefaultPos, QStringLiteral("Done."), 0, TMsgDialogType::mdtInformation,
                           TMsgDlgBtn::mbYes, TDefaultMonitor::dmActiveForm));
  EXPECT_EQ(info.windowTitle(), QStringLiteral("Information"));
  // A short line: the design height; the width grows only where a caption needs it.
  EXPECT_EQ(info.height(), 109);
  EXPECT_GE(info.width(), 274);
  const int closeWidth =
      info.findChild<QPushButton*>(QStringLiteral("btClose"))->sizeHint().width();
  // Only the part of the caption's width beyond 112 widens the dialog: a close button that needs
  // 120 gives 274 + 8 = 282.
  EXPECT_EQ(info.width(), 274 + std::max(0, closeWidth - 112));
  EXPECT_TRUE(info.findChild<QPushButton*>(QStringLiteral("btClose"))->isDefault());
  EXPECT_FALSE(info.findChild<QPushButton*>(QStringLiteral("btCenter"))->isVisibleTo(&info));

  TShowMsgDialog hint;
  // The delay passed is 0, yet a custom dialog still gets a time-out, checked below as 8000 ms for
  // these 50 characters.
  ASSERT_TRUE(hint.prepare(DefaultPos, QString(50, QLatin1Char('x')), 0, TMsgDialogType::mdtCustom,
                           TMsgDlgBtn::mbYes, TDefaultMonitor::dmActiveForm));
  EXPECT_FALSE(hint.findChild<QLabel*>(QStringLiteral("imgIcon"))->isVisibleTo(&hint));
  for (const char* b : {"btLeft", "btCenter", "btClose"})
    EXPECT_FALSE(hint.findChild<QPushButton*>(QString::fromLatin1(b))->isVisibleTo(&hint)) << b;
  EXPECT_EQ(hint.findChild<QTimer*>(QStringLiteral("Timer"))->interval(), 8000);

  TShowMsgDialog timed;
  ASSERT_TRUE(timed.prepare(DefaultPos, kText, 5, TMsgDialogType::mdtError, TMsgDlgBtn::mbYes,
                            TDefaultMonitor::dmActiveForm));
  // The type is an error, but the time-out changes the title.
  EXPECT_EQ(timed.windowTitle(), QStringLiteral("Information"));
}

// The close button's cross stands out from the button in the light and the dark look:
// the style's black cross all but vanished on the dark look's buttons.
TEST(MsgDialogTest, TheCloseCrossStandsOutInEitherLook) {
  SetDarkStyleName(QString::fromLatin1(kDarkStyleName));
  for (const bool dark : {false, true}) {
    SetDarkMode(dark);
    // A new dialog for each look, because prepare() creates the icon after the look has been
    // switched.
    TShowMsgDialog info;
    ASSERT_TRUE(info.prepare(DefaultPos, QStringLiteral("Done."), 0, TMsgDialogType::mdtInformation,
                             TMsgDlgBtn::mbYes, TDefaultMonitor::dmActiveForm));
    const auto* close = info.findChild<QPushButton*>(QStringLiteral("btClose"));
    // At a ratio of 1.0 the picture is 16 pixels square, so pixel (8, 8) lies where the strokes of
    // the cross meet.
    const QImage cross = close->icon().pixmap(QSize(16, 16), 1.0).toImage();
    // The cross's middle against the button's face, by their lightness.
    const int ink = QColor(cross.pixel(8, 8)).lightness();
    const int face = close->palette().color(QPalette::Button).lightness();
    EXPECT_EQ(qAlpha(cross.pixel(8, 8)), 255) << dark;
    // Lightness runs from 0 to 255, so the two must differ by more than half the range.
    EXPECT_GT(std::abs(ink - face), 128)
        << (dark ? "dark" : "light") << " look: " << ink << " on " << face;
  }
  // The look applies to the whole program, so it is put back for the tests that follow.
  SetDarkMode(false);
}

TEST(MsgDialogTest, ALongMessageGrowsAndKeepsItsTexts) {
  TShowMsgDialog d;
  const QString line =
      QStringLiteral("A line that is a good deal wider than the button row of the dialog");
  // The lines are joined with carriage return and line feed, the form that layOut() folds to a
  // plain line feed for the label.
  d.prepare(DefaultPos, QStringList(5, line).join(QStringLiteral("\r\n")), 0,
            TMsgDialogType::mdtWarning, TMsgDlgBtn::mbYes, TDefaultMonitor::dmActiveForm);
  ASSERT_TRUE(ActivateWindow(d));
  EXPECT_GT(d.width(), 274);
  EXPECT_GT(d.height(), 109);
  EXPECT_EQ(CutOffTexts(d), QStringList());
  EXPECT_EQ(ClashingAccelerators(d), QStringList());
}

TEST(MsgDialogTest, APositionNearTheEdgeIsMovedInside) {
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  TShowMsgDialog d;
  // Ten pixels from the bottom right corner there is no room for the dialog, so it has to move
  // both left and up.
  d.prepare(QPoint(area.right() - 10, area.bottom() - 10), kText, 0, TMsgDialogType::mdtInformation,
            TMsgDlgBtn::mbYes, TDefaultMonitor::dmActiveForm);
  // QRect::right() is the last pixel inside, hence the + 1. With a right edge of 1919 and a width
  // of 274, x is 1920 - 274 - 20 = 1626; the margin below is 30.
  EXPECT_EQ(d.pos(),
            QPoint(area.right() + 1 - d.width() - 20, area.bottom() + 1 - d.height() - 30));
}

}  // namespace
