// The main window's start does what the program does while it stays: its schedule
// timer starts the timed slots beside the open window (never during a run of the
// window), and the session manager's request to end the session reaches the log-off
// slots, whose backups run before the program ends with the log-off. The window runs
// on the test's settings, a recorded runner and a clock of the test's.
#include "app/widgets/window_main_start.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTimer>

#include "app/main_window_routes.h"
#include "app/resident_duties.h"
#include "app/widgets/main_form.h"
#include "app/widgets/testing/window_context.h"
#include "foundation/date_format.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/scoped_env.h"
#include "platform/testing/scratch_dir.h"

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
  TResidentDuties duties{state, settings, jobs, system, actions.Runs(), &sessionManager};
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
  EXPECT_EQ(jobs.calls, QStringList{"backup 1 " + task});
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
  EXPECT_EQ(jobs.calls, QStringList{"backup 1 " + task});
  EXPECT_TRUE(duties.SessionEnd().CanEndSession);
  QFile log(power);
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  EXPECT_TRUE(log.readAll().contains("TerminateSession"));
}

}  // namespace
