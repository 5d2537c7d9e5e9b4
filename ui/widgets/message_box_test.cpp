/*
 * Drives the message box as a user would and checks the modal result that comes back. Each test
 * that expects a box sets up a TModalAnswer with the action to perform before it makes the call,
 * because the call blocks until the box closes. The last test runs the power confirmation through
 * the same helpers and reads the requested action back from a log file.
 */
#include "ui/widgets/message_box.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFile>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTemporaryDir>

#include "platform/testing/scoped_env.h"
#include "tests/support/widgets/widget_checks.h"
#include "ui/widgets/power_confirm.h"

namespace {

// The button must be one the box was built with: QMessageBox::button() gives null for the others.
void Press(QWidget& box, QMessageBox::StandardButton which) {
  static_cast<QMessageBox&>(box).button(which)->click();
}

// The answer object must exist before the box opens, as control returns here only once its action
// has closed the box. A timeout of 0 leaves the box without a timer.
int Ask(unsigned buttons, TMsgDlgButton def, const std::function<void(QWidget&)>& action,
        int timeout = 0) {
  const TModalAnswer answer(action);
  const int result =
      MessageDialogEx(QString(), QStringLiteral("Go on?"), TMsgDlgType::mtConfirmation, buttons,
                      def, DefaultPos, timeout, TDefaultMonitor::dmActiveForm);
  EXPECT_TRUE(answer.answered());
  return result;
}

TEST(MessageBoxTest, ButtonsAndTimeOutGiveTheirResults) {
  EXPECT_EQ(Ask(mbfYes | mbfNo, mbfYes, [](QWidget& b) { Press(b, QMessageBox::No); }), mrNo);
  EXPECT_EQ(Ask(mbfOK | mbfCancel, mbfOK, [](QWidget& b) { Press(b, QMessageBox::Ok); }), mrOk);
  // Closing the window gives Cancel, not the default button Retry.
  EXPECT_EQ(Ask(mbfRetry | mbfCancel, mbfRetry, [](QWidget& b) { b.close(); }), mrCancel);
  // Unattended: the time-out answers with the default button, whichever it is.
  EXPECT_EQ(Ask(
                mbfYes | mbfNo, mbfNo, [](QWidget& b) { EXPECT_TRUE(FireTimer(b)); }, 3),
            mrNo);
  EXPECT_EQ(Ask(
                mbfOK, mbfOK, [](QWidget& b) { EXPECT_TRUE(FireTimer(b)); }, 3),
            mrOk);
  // Without a time-out there is no timer to fire.
  EXPECT_EQ(Ask(mbfOK, mbfOK,
                [](QWidget& b) {
                  EXPECT_FALSE(FireTimer(b));
                  Press(b, QMessageBox::Ok);
                }),
            mrOk);
  // Called without an answer object, since an empty message opens no box that would need closing.
  EXPECT_EQ(MessageDialogEx(QString(), QString(), TMsgDlgType::mtError, mbfOK, mbfOK, DefaultPos, 0,
                            TDefaultMonitor::dmActiveForm),
            mrNone);
}

TEST(MessageBoxTest, ACaptionWidensTheBoxAndAPositionIsFitted) {
  const QString caption =
      QStringLiteral("A caption that is a lot longer than the message below it");
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  QRect seen;
  const TModalAnswer answer([&seen](QWidget& b) {
    // The geometry has to be read while the box is still open.
    seen = b.geometry();
    b.close();
  });
  InfoDialogTitledAt(QPoint(-1, 300), caption, QStringLiteral("Done."),
                     TDefaultMonitor::dmActiveForm);
  ASSERT_TRUE(answer.answered());
  EXPECT_GE(seen.width(), QFontMetrics(QGuiApplication::font()).horizontalAdvance(caption) + 50);
  EXPECT_EQ(seen.topLeft(),
            QPoint(area.left() + 20, 300));  // one negative coordinate: fitted, not centred
}

TEST(PowerConfirmTest, OnlyYesRequestsTheAction) {
  QTemporaryDir dir;
  const QString log = dir.filePath(QStringLiteral("power"));
  const TScopedEnv dryRun("KORVANE_POWER_DRYRUN", log.toUtf8());
  const struct {
    QMessageBox::StandardButton answer;
    bool restart;
    bool result;
    QByteArray recorded;
  } cases[] = {{QMessageBox::No, false, false, ""},
               {QMessageBox::Yes, false, true, "PowerOff\n"},
               {QMessageBox::Yes, true, true, "Reboot\n"}};
  for (const auto& c : cases) {
    // Each case starts without a log, so that it cannot read the action an earlier case recorded.
    QFile::remove(log);
    const TModalAnswer answer([&c](QWidget& b) { Press(b, c.answer); });
    EXPECT_EQ(InitiateShutdown(QStringLiteral("Shut down now?"), c.restart, 0), c.result);
    QFile f(log);
    // A log that was never created counts as empty, which is what the No case expects.
    EXPECT_EQ(f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray(), c.recorded) << c.restart;
  }
  QFile::remove(log);
  EXPECT_TRUE(ExitWindowsConfirmed(QString(), ewxLogOff, 0));  // no question: at once
  QFile f(log);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("TerminateSession\n"));
}

}  // namespace
