// The report mail on a desktop, sent to an SMTP sink on 127.0.0.1: the status window
// while it goes out, and a failed delivery's message.
#include "ui/widgets/window_report_mail_ui.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTest>
#include <QTimer>

#include "engine/net/sendrix.h"
#include "engine/net/testing/smtp_sink.h"
#include "platform/testing/scratch_dir.h"
#include "runkit/task_log.h"
#include "ui/widgets/new_progress_bar.h"
#include "ui/widgets/status_window.h"
#include "ui/widgets/testing/message_closer.h"

namespace {

// Wires a real mailer, log and window UI together, so that a test only sets the port and calls
// Send. Everything else, from addresses to an open task log, is ready after SetUp.
class WindowReportMailUiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_state.TempFolder = m_dir.Path("tmp");
    m_state.DefaultTempFolder = m_state.TempFolder;
    m_state.ProgramLogName = m_dir.Path("logs/Korvane.log");
    m_data.SMTP = QStringLiteral("127.0.0.1");
    m_data.Sender = QStringLiteral("backup@example.org");
    m_data.Recipients = QStringLiteral("team@example.org");
    // A fatal failure here keeps the test body from running, so no test reads a log that was never
    // opened.
    ASSERT_EQ(m_log.OpenLogFile(3, QStringLiteral("Daily.log"), false), 0);
    m_mail.InitMail(TMailMode::mmAlways, QDateTime::currentDateTime(),
                    QStringLiteral("Data backup"), QStringLiteral("Daily"));
  }

  void Send(TInteraction mode) {
    m_mail.SendMail(TMailMode::mmAlways, m_data, QDateTime::currentDateTime(),
                    QDateTime::currentDateTime(), QStringLiteral("/tasks/Daily.buj"),
                    QStringLiteral("Backup on "), QStringLiteral("  ==> End"),
                    QStringLiteral("Status: OK"), false, mode);
  }

  // Flushes first, so that lines still held by the log are in the file when it is read. A file
  // that cannot be opened gives an empty string, which fails the contains checks.
  QString LogText() {
    m_log.FlushLogFile(0);
    QFile f(m_log.LastLogFile());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }

  TScratchDir m_dir;
  TProgramState m_state;
  TQuietTaskLogHost m_host{m_dir.path() + "/logs/", false};
  // Members are built in the order of declaration: the log takes m_state and m_host, and m_mail
  // takes the mailer, log, state and UI. Each must stay below what it uses.
  TTaskLog m_log{m_state, m_host};
  TSendrix m_mailer;
  TWindowReportMailUi m_ui;
  TReportMail m_mail{m_mailer, m_log, m_state, &m_ui};
  TMailData m_data;
};

TEST_F(WindowReportMailUiTest, SendingShowsTheStatusWindowAndHoldsTheWindowItStartedFrom) {
  TSmtpSink sink;
  // Port 0 means the sink is not listening; its errors then explain the failure.
  ASSERT_GT(sink.Port(), 0) << sink.Errors().toStdString();
  m_data.Port = sink.Port();
  QWidget task;
  task.setWindowTitle(QStringLiteral("task window"));
  task.show();
  task.activateWindow();
  // ShowMailStatus disables QApplication::activeWindow(), so the task window must really be active
  // before the mail is sent.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&task));

  // What the sending shows, looked at while the mail goes out.
  bool seen = false, statusShown = false, taskEnabled = true;
  QString title, status;
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, [&] {
    if (seen || !m_ui.WindowForTests().isVisible()) return;
    seen = statusShown = true;
    title = m_ui.WindowForTests().windowTitle();
    taskEnabled = task.isEnabled();
  });
  // An interval of 0 fires whenever events are processed, which is how the look gets its turn
  // while Send has not yet returned. Only the first sight of the visible window is recorded.
  look.start(0);
  Send(TInteraction::iaPrompt);
  look.stop();

  ASSERT_EQ(sink.Messages().size(), 1);
  EXPECT_TRUE(statusShown);
  EXPECT_EQ(title, QStringLiteral("Korvane"));
  EXPECT_FALSE(taskEnabled) << "the window the run started from took input while sending";
  EXPECT_FALSE(m_ui.WindowForTests().isVisible());
  EXPECT_TRUE(task.isEnabled());
  // Closing hides the status window but keeps its widgets, so the bar's last position can still be
  // read.
  EXPECT_EQ(m_ui.WindowForTests().findChild<TNewProgressBar*>()->Position(), 100);
  EXPECT_TRUE(LogText().contains("Mail notifications were sent to: team@example.org"));
}

TEST_F(WindowReportMailUiTest, AFailedDeliveryIsShownOnlyToARunThatMayAsk) {
  m_data.Port = 1;  // nothing listens there
  const QString failure = QStringLiteral("Error during mail delivery (SMTP: 127.0.0.1:1)");
  const struct {
    TInteraction mode;
    bool shown;
  } cases[] = {{TInteraction::iaPrompt, true},
               {TInteraction::iaErrorPrompt, true},
               {TInteraction::iaDelay, false},
               {TInteraction::iaQuiet, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    // A new closer in each round, so that texts seen in an earlier mode do not count for this one.
    TMessageCloser boxes;
    Send(c.mode);
    EXPECT_EQ(boxes.saw(failure), c.shown) << boxes.texts.join('|').toStdString();
    EXPECT_FALSE(m_ui.WindowForTests().isVisible());
  }
  EXPECT_TRUE(LogText().contains("  *** " + failure));
}

}  // namespace
