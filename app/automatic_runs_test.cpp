/*
 * Runs the start-up, exit and timer passes against a clock the test sets and a job object that
 * records instead of backing up. A real TTaskRuns stands between them, so its repeats and
 * interaction modes are covered as well. The checks compare the recorded task numbers, the
 * returned result and the NextTime left in the slot. Slots are addressed from 0, while recorded
 * numbers start at 1: slot 2 appears as task 3.
 */
#include "app/automatic_runs.h"

#include <gtest/gtest.h>

#include <QMap>
#include <limits>
#include <vector>

#include "foundation/date_format.h"
#include "foundation/testing/fake_logon_sessions.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/scratch_dir.h"

namespace {

// 2026-12-14 is a Monday.
TDateTime At(int day, int hour, int minute = 0) {
  return ToDateTime(QDate(2026, 12, day), QTime(hour, minute));
}
// Bit 0 is Monday, so the five low bits reach Friday; 0x20 is Saturday and 127 the whole week.
constexpr quint32 kMonToFri = 0x1F;

// Records the runs; a task's result and exit code may be set by its number.
class TRecordingJobs : public IRunJobs {
 public:
  explicit TRecordingJobs(TProgramState& state) : m_state(state) {}
  void SetCommandValues(const TJobCommandValues&) override {}
  void SetBuAction(int) override {}
  void SetSimulated(bool) override {}
  // Records the call first, so a run that is to fail, cancel or repeat is counted too. While
  // repeats is above zero it answers brRepeat and the result set for the number is not used.
  TBuResult DoBackupJob(int nr, TInteraction ia, TThreadPriority, const QString&) override {
    runs.push_back(nr);
    modes.append(ia);
    // Task numbers start at 1, so cancelAllAt = 0 never matches.
    if (nr == cancelAllAt) status = TBuStatus::bsCancelAll;
    // Numbers without an entry leave the program's exit code as it was.
    if (exitCodes.contains(nr)) m_state.ProgramExitCode = exitCodes[nr];
    if (repeats > 0) {
      --repeats;
      return TBuResult::brRepeat;
    }
    return results.value(nr, TBuResult::brOK);
  }
  TBuStatus BuStatus() const override { return status; }
  void SetBuStatus(TBuStatus s) override { status = s; }
  TBuResult StartRestoreJob(const QString&, int, int, TInteraction) override {
    return TBuResult::brOK;
  }
  TBuResult StartVerifyJob(const QString&, int, int, int, TInteraction) override {
    return TBuResult::brOK;
  }
  TBuResult StartCleanupJob(const QString&, int, int, TInteraction) override {
    return TBuResult::brOK;
  }

  std::vector<int> runs;
  QList<TInteraction> modes;
  QMap<int, TBuResult> results;
  QMap<int, int> exitCodes;
  int repeats = 0;
  int cancelAllAt = 0;
  TBuStatus status = TBuStatus::bsOK;

 private:
  TProgramState& m_state;
};

// The members are built in the order of their declaration, and the later ones take references to
// the earlier: state before settings and jobs, these before taskRuns, and that before runs.
class AutomaticRunsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    settings.IniName = dir.path() + "/Korvane.ini";
    // The clock reads now at each call, so assigning now moves the time for all objects at once.
    // It must be set before the slots below, which are made with it.
    settings.Clock = [this] { return now; };
    for (int i = 0; i < 16; ++i) settings.AutoTasks.emplace_back(QString(), settings.Clock);
  }
  // Fills slot i and returns it for further changes. Fields not named here keep their values, so a
  // test that fills a slot again calls Reset first.
  TAutoTask& Slot(int i, TAutoStart kind, TDateTime next = 0, quint32 weekDays = 127) {
    TAutoTask& t = settings.AutoTasks[static_cast<std::size_t>(i)];
    t.TaskPath = QStringLiteral("/t/task%1.buj").arg(i + 1);
    t.BuProcess = kind;
    t.NextTime = next;
    t.WeekDay = weekDays;
    return t;
  }
  // Renews the slots in place and forgets the recorded runs. The job object's modes, results, exit
  // codes, repeats, cancelAllAt and status stay, so a test that changes them must set them back
  // itself.
  void Reset() {
    for (TAutoTask& t : settings.AutoTasks) t = TAutoTask(QString(), settings.Clock);
    jobs.runs.clear();
  }

  TScratchDir dir;
  TDateTime now = At(14, 12);
  TProgramState state;
  TGlobalSettings settings{state};
  TRecordingJobs jobs{state};
  TQuietSystemActions system{stderr};
  TTaskRuns taskRuns{state, settings, jobs, system};
  TFakeLogonSessions noSession;
  TAutomaticRuns runs{state, settings, jobs, taskRuns, noSession};
};

// It is Monday the 14th, 12:00. In the Saturday case 09:00 has passed today, so the search starts
// on Tuesday the 15th and the set 0x20 leads to the 19th.
TEST_F(AutomaticRunsTest, StartupRunsEachKindWhenItIsDue) {
  struct Case {
    const char* what;
    TAutoStart kind;
    TDateTime next, last;
    quint32 weekDays;
    bool runIfMissed;
    bool runs;
    TDateTime nextAfter;  // 0: unchanged
    TBuResult result;
  } const cases[] = {
      {"log-on", TAutoStart::asLogon, 0, 0, 127, true, true, 0, TBuResult::brOK},
      {"daily, last run yesterday", TAutoStart::asDaily, 0, At(13, 9), 127, true, true, 0,
       TBuResult::brOK},
      {"daily, ran today", TAutoStart::asDaily, 0, At(14, 8), 127, true, false, 0, TBuResult::brOK},
      // Missed on Friday, today's time passed too: runs once now and waits for tomorrow.
      {"timed, missed", TAutoStart::asDailyAt, At(11, 9), 0, kMonToFri, true, true, At(15, 9),
       TBuResult::brWait},
      {"timed, missed, not caught up", TAutoStart::asDailyAt, At(11, 9), 0, kMonToFri, false, false,
       At(15, 9), TBuResult::brWait},
      // Today's time still ahead.
      {"timed, today at 18:00", TAutoStart::asDailyAt, At(11, 18), 0, kMonToFri, false, false,
       At(14, 18), TBuResult::brWait},
      {"timed, Saturday only", TAutoStart::asDailyAt, At(12, 9), 0, 0x20, true, true, At(19, 9),
       TBuResult::brWait},
      {"timed, not yet", TAutoStart::asDailyAt, At(14, 13), 0, 127, true, false, 0,
       TBuResult::brWait},
      {"log-off", TAutoStart::asLogoff, At(14, 18), 0, 127, true, false, 0, TBuResult::brWait},
      {"first log-on of the week", TAutoStart::asWeekly, At(14, 0), 0, 0x01, false, true,
       At(21, 0) + 0.1 / 86400, TBuResult::brOK},
      {"first log-on, missed", TAutoStart::asWeekly, At(11, 0), 0, 0x10, true, true,
       At(18, 0) + 0.1 / 86400, TBuResult::brOK},
      {"first log-on, not a day of the set", TAutoStart::asWeekly, At(11, 0), 0, 0x10, false, false,
       0, TBuResult::brOK},
      {"first log-on, next week", TAutoStart::asWeekly, At(21, 0), 0, 0x01, true, false, 0,
       TBuResult::brOK},
      {"first log-off, missed", TAutoStart::asWeekDay, At(11, 0), 0, 0x01, true, true, 0,
       TBuResult::brWait},
      {"first log-off, moved on", TAutoStart::asWeekDay, At(11, 0), 0, 0x04, false, false,
       At(16, 0) + 0.1 / 86400, TBuResult::brOK},
      {"first log-off, tomorrow", TAutoStart::asWeekDay, At(15, 0), 0, 0x02, false, false, 0,
       TBuResult::brWait},
      {"by request", TAutoStart::asByRequest, 0, 0, 127, true, false, 0, TBuResult::brOK},
      {"never", TAutoStart::asNone, 0, 0, 127, true, false, 0, TBuResult::brOK},
  };
  for (const Case& c : cases) {
    Reset();
    TAutoTask& t = Slot(2, c.kind, c.next, c.weekDays);
    t.LastTime = c.last;
    t.RunIfMissed = c.runIfMissed;
    // The two late log-off cases differ in result through NextTime. The caught-up one stays on the
    // 11th, before the limit of the 16th at midnight, and gives brWait. The one moved on lands a
    // tenth of a second after that limit and gives brOK.
    EXPECT_EQ(runs.RunStartupTasks(), c.result) << c.what;
    EXPECT_EQ(jobs.runs, c.runs ? std::vector<int>{3} : std::vector<int>{}) << c.what;
    // A nextAfter of 0 stands for "unchanged", so the start the case began with is expected.
    EXPECT_DOUBLE_EQ(t.NextTime, c.nextAfter ? c.nextAfter : c.next) << c.what;
  }
}

// Three of the five slots are unusable, one for each reason to skip, with good ones before and
// after them.
TEST_F(AutomaticRunsTest, StartupResultsAndSlotsThatCannotBeScheduled) {
  Slot(0, TAutoStart::asLogon);
  Slot(1, TAutoStart::asDailyAt, At(11, 9), 0);  // no weekday
  TAutoTask& noSteps = Slot(2, TAutoStart::asLogon);
  noSteps.SchedProps.StepMode = 1;
  noSteps.SchedProps.NumZyk = 0;
  Slot(3, TAutoStart::asLogon).NextTime = std::numeric_limits<double>::quiet_NaN();
  Slot(4, TAutoStart::asLogon);
  jobs.results[1] = TBuResult::brError;
  // The timed task in slot 1 is skipped before the wait test, so it does not turn the error into
  // brWait.
  EXPECT_EQ(runs.RunStartupTasks(), TBuResult::brError);
  EXPECT_EQ(jobs.runs, std::vector<int>({1, 5}));
  // A skipped slot keeps its stored start.
  EXPECT_DOUBLE_EQ(settings.AutoTasks[1].NextTime, At(11, 9));

  // A run that cancels all ends the series; a failure with a waiting task still waits.
  Reset();
  Slot(0, TAutoStart::asLogon);
  Slot(1, TAutoStart::asLogon);
  Slot(2, TAutoStart::asLogoff);
  jobs.cancelAllAt = 1;
  // Task 1 still fails, as Reset keeps the results. It also cancels all, so the loop ends before
  // the log-off task in slot 2 could ask to wait, and the error remains.
  EXPECT_EQ(runs.RunStartupTasks(), TBuResult::brError);
  EXPECT_EQ(jobs.runs, std::vector<int>{1});
  Reset();
  jobs.cancelAllAt = 0;
  Slot(0, TAutoStart::asLogon);
  Slot(2, TAutoStart::asLogoff);
  // With the cancelling switched off the loop reaches the log-off task, and waiting replaces the
  // failure of task 1.
  EXPECT_EQ(runs.RunStartupTasks(), TBuResult::brWait);
}

// The clock stands at Monday the 14th, 12:00. A stored 11:00 has passed, so the run counts for
// today and the next start is the 15th at 11:00. A stored 18:00 is still ahead and runs just for
// the session begun yesterday, with the 14th at 18:00 as the next start. Midnight stands for any
// time.
TEST_F(AutomaticRunsTest, ExitRunsLogOffTasksOfTheirDay) {
  const QDateTime none;
  const QDateTime yesterday(QDate(2026, 12, 13), QTime(8, 0));
  const QDateTime today(QDate(2026, 12, 14), QTime(0, 30));
  struct Case {
    const char* what;
    TAutoStart kind;
    TDateTime next;
    QDateTime logon;  // when the session began; none: no session is known
    quint32 weekDays;
    bool runs;
    TDateTime nextAfter;
  } const cases[] = {
      {"log-off, its time passed", TAutoStart::asLogoff, At(13, 11), none, 127, true, At(15, 11)},
      {"log-off, its time to come", TAutoStart::asLogoff, At(13, 18), none, 127, false, At(13, 18)},
      {"log-off, any time", TAutoStart::asLogoff, At(13, 0), none, 127, true, At(15, 0)},
      // A session of yesterday: its run counts for yesterday.
      {"log-off, logged on yesterday", TAutoStart::asLogoff, At(13, 18), yesterday, 127, true,
       At(14, 18)},
      {"log-off, logged on today", TAutoStart::asLogoff, At(13, 18), today, 127, false, At(13, 18)},
      {"first log-off, due", TAutoStart::asWeekDay, At(14, 0), none, 0x01, true,
       At(21, 0) + 0.1 / 86400},
      {"first log-off, later", TAutoStart::asWeekDay, At(16, 0), none, 0x04, false, At(16, 0)},
      {"log-on", TAutoStart::asLogon, 0, none, 127, false, 0},
  };
  for (const Case& c : cases) {
    Reset();
    TAutoTask& t = Slot(5, c.kind, c.next, c.weekDays);
    const TFakeLogonSessions sessions =
        c.logon.isValid() ? TFakeLogonSessions::LoggedOnAt(c.logon) : TFakeLogonSessions();
    // Built per case, since the log-on time is read once in the constructor; the fixture's own
    // object knows no session.
    TAutomaticRuns exitRuns{state, settings, jobs, taskRuns, sessions};
    EXPECT_EQ(exitRuns.RunExitTasks(), TBuResult::brOK) << c.what;
    EXPECT_EQ(jobs.runs, c.runs ? std::vector<int>{6} : std::vector<int>{}) << c.what;
    EXPECT_DOUBLE_EQ(t.NextTime, c.nextAfter) << c.what;
  }
}

TEST_F(AutomaticRunsTest, ExitRunFailureIsKeptAsLastError) {
  Slot(1, TAutoStart::asLogoff, At(13, 0));
  Slot(6, TAutoStart::asLogoff, At(13, 0));
  jobs.exitCodes[7] = 4;
  jobs.results[7] = TBuResult::brError;
  EXPECT_EQ(runs.RunExitTasks(), TBuResult::brError);
  // Task 7 with exit code 4: 4 + 100 * 7.
  EXPECT_EQ(settings.LastError, 704);
  // The failed run keeps its start time, so that it runs at the next log-off.
  EXPECT_DOUBLE_EQ(settings.AutoTasks[6].NextTime, At(13, 0));
  // Task 2 succeeded before the failure, so its start moved to the day after today.
  EXPECT_DOUBLE_EQ(settings.AutoTasks[1].NextTime, At(15, 0));
  // A second settings object reads the file, which shows that the exit pass saved the value and
  // did not just keep it in memory.
  TGlobalSettings reread(state);
  reread.DefTaskDir = dir.path() + "/tasks/";
  reread.LoadFromIni(settings.IniName);
  EXPECT_EQ(reread.LastError, 704);
}

TEST_F(AutomaticRunsTest, TimerTicksAcrossDaysAndGaps) {
  // 09:00 on weekdays; off over Friday, switched on on Saturday at 10:00.
  TAutoTask& t = Slot(0, TAutoStart::asDailyAt, At(11, 9), kMonToFri);
  now = At(12, 10);
  // Friday's start is due and 09:00 has passed on Saturday too, so the task runs now. The search
  // from Sunday finds Monday.
  runs.RunDueTimedTasks();
  EXPECT_EQ(jobs.runs, std::vector<int>{1});
  EXPECT_DOUBLE_EQ(t.NextTime, At(14, 9));

  // Switched on on Monday at 08:00 with Friday's start still stored: waits for 09:00.
  Reset();
  Slot(0, TAutoStart::asDailyAt, At(11, 9), kMonToFri);
  now = At(14, 8);
  // Monday belongs to the set and 09:00 is still ahead, so the start moves to today without a run.
  runs.RunDueTimedTasks();
  EXPECT_TRUE(jobs.runs.empty());
  EXPECT_DOUBLE_EQ(settings.AutoTasks[0].NextTime, At(14, 9));
  now = At(14, 8, 59);
  runs.RunDueTimedTasks();
  EXPECT_TRUE(jobs.runs.empty());
  // Ten seconds late, as a tick of the timer's interval may come.
  now = At(14, 9) + 10.0 / 86400;
  runs.RunDueTimedTasks();
  EXPECT_EQ(jobs.runs, std::vector<int>{1});
  EXPECT_DOUBLE_EQ(settings.AutoTasks[0].NextTime, At(15, 9));
  // Friday's run moves on over the weekend.
  now = At(18, 9, 1);
  settings.AutoTasks[0].NextTime = At(18, 9);
  runs.RunDueTimedTasks();
  // The search starts on Saturday the 19th and passes over the weekend to Monday the 21st.
  EXPECT_DOUBLE_EQ(settings.AutoTasks[0].NextTime, At(21, 9));
}

// The slots are filled out of order on purpose: the runs must follow the slot index, not the order
// of filling.
TEST_F(AutomaticRunsTest, TimerRunsDueSlotsInOrderAndRepeatsOnRequest) {
  Slot(7, TAutoStart::asDailyAt, At(14, 11, 59));
  Slot(2, TAutoStart::asDailyAt, At(14, 11, 59)).AutoEnd = TInteraction::iaQuiet;
  Slot(4, TAutoStart::asDailyAt, At(14, 12, 1));      // not yet
  Slot(5, TAutoStart::asLogon, At(14, 11));           // not a timed kind
  Slot(6, TAutoStart::asDailyAt, At(14, 11, 59), 0);  // no weekday
  jobs.repeats = 1;
  runs.RunDueTimedTasks();
  // Task 3 answers brRepeat once and runs again before task 8 gets its turn.
  EXPECT_EQ(jobs.runs, std::vector<int>({3, 3, 8}));
  // The timer pass hands over iaNone, yet the job receives the slot's own AutoEnd.
  EXPECT_EQ(jobs.modes[0], TInteraction::iaQuiet);
  EXPECT_DOUBLE_EQ(settings.AutoTasks[2].NextTime, At(15, 11, 59));
  EXPECT_DOUBLE_EQ(settings.AutoTasks[4].NextTime, At(14, 12, 1));
}

TEST_F(AutomaticRunsTest, TimerTicksOnlyWhileTasksWait) {
  Slot(0, TAutoStart::asDailyAt, At(14, 11));
  TScheduleTimer timer(runs, settings);
  settings.WaitActive = false;
  // No Guard is set, so a tick works directly. With WaitActive off it returns before it touches
  // the due task or the timer.
  timer.Tick();
  EXPECT_TRUE(jobs.runs.empty());
  EXPECT_FALSE(timer.IsActiveForTests());
  settings.WaitActive = true;
  timer.Tick();
  EXPECT_EQ(jobs.runs, std::vector<int>{1});
  // Start was never called: the tick itself starts the timer once its work is done.
  EXPECT_TRUE(timer.IsActiveForTests());
}

}  // namespace
