// The main window's start does what the program does while it stays: its schedule
// timer starts the timed slots beside the open window (never during a run of the
// window), and the session manager's request to end the session reaches the log-off
// slots, whose backups run before the program ends with the log-off. The window runs
// on the test's settings, a recorded runner and a clock of the test's.
#include "app/widgets/window_main_start.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "app/main_window_routes.h"
#include "app/resident_duties.h"
#include "app/widgets/main_form.h"
#include "app/widgets/testing/window_context.h"
#include "foundation/date_format.h"
#include "foundation/testing/fake_logon_sessions.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/scoped_env.h"
#include "platform/testing/scratch_dir.h"
#include "ui/widgets/testing/run_script.h"

namespace {

// The session manager as the program hears it: the test asks in its place.
class TAskingSessionManager final : public ISessionRequests {
 public:
  void Listen(std::function<bool(bool logOff)> query) override { m_query = std::move(query); }
  bool Listening() const { return static_cast<bool>(m_query); }
  // True when the program lets the session end.
  bool AskToEnd() { return m_query(true); }

 private:
  std::function<bool(bool)> m_query;
};

class WindowMainStartTest : public ::testing::Test, protected TTestWindowContext {
 protected:
  WindowMainStartTest() {
    settings.Clock = [this] { return now; };
    LoadSettingsIn(dir.path());
    cmd.UpdateCheck = false;
    context.duties = &duties;
  }
  void Slot(TAutoStart kind, TDateTime next) {
    TAutoTask& slot = settings.AutoTasks[0];
    slot = TAutoTask(task, settings.Clock);
    slot.BuProcess = kind;
    slot.NextTime = next;
    slot.WeekDay = 127;
  }
  // Runs the window; act once it shows. The exit code.
  int RunWindow(const std::function<void(TBuMainForm& form)>& act) {
    QTimer::singleShot(0, [&] {
      TBuMainForm* form = nullptr;
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<TBuMainForm*>(w); f && f->isVisible()) form = f;
      ASSERT_NE(form, nullptr);
      act(*form);
    });
    return start.Run(context);
  }

  TScratchDir dir;
  const QString task = dir.path() + QStringLiteral("/daily.buj");
  TDateTime now = ToDateTime(QDate(2026, 12, 14), QTime(12, 0));
  TAskingSessionManager sessionManager;
  TFakeLogonSessions noSession;
  TResidentDuties duties{state, settings, jobs, system, actions.Runs(), noSession, &sessionManager};
  TMessageRoutes routes{[](const QString&) {}};
  TWindowMainStart start{&routes};
};

TEST_F(WindowMainStartTest, ADailySlotRunsByTheTimerBesideTheOpenWindowButNotDuringItsRun) {
  Slot(TAutoStart::asDailyAt, now - 1.0 / 24);
  settings.WaitActive = true;
  bool timerOn = false;
  RunWindow([&](TBuMainForm& form) {
    timerOn = duties.ScheduleTimer().IsActiveForTests();
    // A run of the window holds the slot back; the next tick takes it.
    form.RunGuarded([&] { duties.ScheduleTimer().Tick(); });
    EXPECT_TRUE(jobs.calls.isEmpty());
    duties.ScheduleTimer().Tick();
    form.close();
  });
  EXPECT_TRUE(timerOn);
  EXPECT_EQ(jobs.calls, QStringList{"backup 1 1 " + task});
  EXPECT_DOUBLE_EQ(settings.AutoTasks[0].NextTime, ToDateTime(QDate(2026, 12, 15), QTime(11, 0)));
  // The program ended: nothing ticks or listens any more.
  EXPECT_FALSE(duties.ScheduleTimer().IsActiveForTests());
  EXPECT_FALSE(sessionManager.Listening());
}

TEST_F(WindowMainStartTest, AnEndOfTheSessionRunsTheLogOffSlotThenLogsOff) {
  const QString power = dir.path() + QStringLiteral("/power.log");
  const TScopedEnv dryRun("KORVANE_POWER_DRYRUN", QFile::encodeName(power));
  Slot(TAutoStart::asLogoff, now - 1.0 / 24);  // "not before 11:00"
  settings.WaitActive = settings.LogOffActive = true;
  bool allowed = true;
  // The program ends by itself once the backup has run: the window is never closed here.
  RunWindow([&](TBuMainForm&) { allowed = sessionManager.AskToEnd(); });
  EXPECT_FALSE(allowed);
  EXPECT_EQ(jobs.calls, QStringList{"backup 1 1 " + task});
  EXPECT_TRUE(duties.SessionEnd().CanEndSession);
  QFile log(power);
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  EXPECT_TRUE(log.readAll().contains("TerminateSession"));
}

// A run by hand whose user asked to shut down afterwards goes the way of the end of the
// session: the log-off slot's backup runs before the program ends and powers off.
TEST_F(WindowMainStartTest, AnEditorRunThatShutsDownRunsTheLogOffSlotFirst) {
  const QString power = dir.path() + QStringLiteral("/power.log");
  const TScopedEnv dryRun("KORVANE_POWER_DRYRUN", QFile::encodeName(power));
  ASSERT_TRUE(dir.Write("src/one.txt", "one"));
  ASSERT_TRUE(
      dir.Write("daily.buj", ("[Global]\nDestination=" + dir.Path("dst") +
                              "\nDirCount=1\n[Dir000]\nEnabled=1\nSource=" + dir.Path("src") + "\n")
                                 .toUtf8()));
  settings.BackupList = {{QStringLiteral("daily.buj"), false}};
  settings.CurrentTask = task;
  Slot(TAutoStart::asLogoff, now - 1.0 / 24);
  jobs.results[-1] = TBuResult::brShutdown;  // the editor's run, answered "Shut down"
  TWindowMainStart windows;                  // the editor and the tool dialogs of a desktop
  TScript script;
  script.Answer([](QWidget& editor) {
    QWidget* start = editor.findChild<QWidget*>(QStringLiteral("StartBtn"));
    auto* back = editor.findChild<QPushButton*>(QStringLiteral("bbBack"));
    if (!start || !back) {
      ADD_FAILURE() << "not the editor: " << editor.objectName().toStdString();
      editor.close();
      return;
    }
    start->setFocus();
    QTest::keyClick(start, Qt::Key_Space);
    back->click();
    // A window still shown here was not ended by the action: closing it ends the test.
    QTimer::singleShot(0, [] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<TBuMainForm*>(w); f && f->isVisible()) f->close();
    });
  });
  QTimer::singleShot(0, [] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* f = qobject_cast<TBuMainForm*>(w); f && f->isVisible())
        f->findChild<QPushButton*>(QStringLiteral("bbBuEdit"))->click();
  });
  windows.Run(context);
  EXPECT_TRUE(script.AllAnswered());
  EXPECT_EQ(jobs.calls, (QStringList{"backup -1 0 " + task, "backup 1 1 " + task}));
  EXPECT_EQ(duties.SessionEnd().LogOffMode, TDownMode::dmShutdown);
  QFile log(power);
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  EXPECT_TRUE(log.readAll().contains("PowerOff"));
}

}  // namespace
