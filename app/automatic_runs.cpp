/*
 * Goes through the slots in order, decides by kind and clock which are due, hands those to
 * TTaskRuns and moves their NextTime on. That field links the start-up, exit and timer passes:
 * what one stores decides what the next finds due. The start-up and exit passes read the clock
 * once, so that a run past midnight does not change the day for later slots; the timer pass reads
 * it per slot.
 */
#include "app/automatic_runs.h"

#include <cmath>

#include "app/app_log.h"
#include "app/schedule_steps.h"
#include "foundation/date_format.h"
#include "foundation/system_services.h"

namespace {

// A TDateTime counts days, so these are fractions of a day. kTenthSecond must stay below
// kOneSecond: weekday starts are stored as midnight plus a tenth of a second and count as due when
// midnight plus one second lies beyond them.
constexpr TDateTime kOneSecond = 1.0 / 86400;
constexpr TDateTime kOneMinute = 1.0 / 1440;
constexpr TDateTime kTenthSecond = 0.1 / 86400;

TDateTime DayOf(TDateTime dt) { return std::floor(dt); }
TDateTime TimeOfDay(TDateTime dt) { return dt - std::floor(dt); }

// Kinds whose start depends on the weekday set.
bool UsesWeekdays(TAutoStart kind) {
  return kind == TAutoStart::asDailyAt || kind == TAutoStart::asWeekly ||
         kind == TAutoStart::asWeekDay;
}

// NaN compares false with everything, so it needs the isfinite test. Zero passes: kinds that use
// no start time may leave it there.
bool IsBrokenDate(TDateTime dt) { return !std::isfinite(dt) || dt < 0; }

// The local start of the user's session; 0 when there is none. Unknown is not "now":
// the runs take their days from the settings' clock, which need not be the system's.
TDateTime LogonTimeOf(const ILogonSessions& sessions) {
  TSessionData session;
  if (!GetInteractiveSessionData(session, sessions)) return 0;
  const QDateTime at = session.LogonTime.toLocalTime();
  return ToDateTime(at.date(), at.time());
}

}  // namespace

TAutomaticRuns::TAutomaticRuns(TProgramState& state, TGlobalSettings& settings, IRunJobs& jobs,
                               TTaskRuns& runs, const ILogonSessions& sessions)
    : m_state(state),
      m_settings(settings),
      m_jobs(jobs),
      m_runs(runs),
      m_logonTime(LogonTimeOf(sessions)) {}

bool TAutomaticRuns::IsSchedulable(int i) const {
  const TAutoTask& task = m_settings.AutoTasks[static_cast<std::size_t>(i)];
  const char* why = nullptr;
  // Seven bits make the weekday set, so a value with just higher bits set counts as empty. The
  // first reason that fits is the one logged.
  if (UsesWeekdays(task.BuProcess) && (task.WeekDay & 0x7F) == 0)
    why = "no weekday is chosen";
  else if (task.SchedProps.StepMode > 0 && task.SchedProps.NumZyk <= 0)
    why = "its cycle has no steps";
  else if (IsBrokenDate(task.NextTime) || IsBrokenDate(task.LastTime))
    why = "its start time is no date";
  if (!why) return true;
  qCWarning(lcApp, "Automatic backup %d (%s) is skipped: %s", i + 1, qUtf8Printable(task.TaskPath),
            why);
  return false;
}

std::optional<TBuResult> TAutomaticRuns::RunStartupTask(int i, TDateTime now) {
  // The reference is used again after the run to move NextTime, so a run must not remove or
  // relocate the slot.
  TAutoTask& task = m_settings.AutoTasks[static_cast<std::size_t>(i)];
  const TDateTime today = DayOf(now);
  auto run = [&] {
    return m_runs.RunAutomaticTask(i, task.BuProcess, TInteraction::iaNone, now, false);
  };
  switch (task.BuProcess) {
    case TAutoStart::asLogon:
      return run();
    case TAutoStart::asDaily:
      // Whole days are compared: a run yesterday at 23:00 lets the task run again today at 00:05.
      if (DayOf(task.LastTime) < today) return run();
      return std::nullopt;
    case TAutoStart::asDailyAt:
      if (now > task.NextTime) {
        // The next start is the first one still to come: today at its time when that
        // lies ahead, else tomorrow, then on to a day of the set. A start already
        // passed today would make the timer run the task a second time at once.
        const TDateTime at = TimeOfDay(task.NextTime);
        const TDateTime day = today + at > now ? today : today + 1;
        // Moved before the run and whatever its result, so a failed catch-up is not due again
        // until the next chosen day.
        task.NextTime = NextScheduleDay(task.WeekDay, true, day + at);
        if (task.RunIfMissed) return run();
      }
      return std::nullopt;
    case TAutoStart::asWeekly:
      // The added second makes a start stored as today's midnight plus a tenth of a second due
      // from midnight on. A start of an earlier day passes too, but then needs RunIfMissed or a
      // weekday of the set.
      if (today + kOneSecond > task.NextTime &&
          (task.RunIfMissed || task.WeekdayInSchedule(today))) {
        const std::optional<TBuResult> result = run();
        // A failed or absent run leaves NextTime alone, so the next start-up finds the task still
        // due.
        if (result && *result != TBuResult::brError)
          task.NextTime = NextScheduleDay(task.WeekDay, false, today + kTenthSecond);
        return result;
      }
      return std::nullopt;
    case TAutoStart::asWeekDay:
      // Start-up handles days already gone; a start of today is left to RunExitTask. A catch-up
      // run does not move NextTime here.
      if (DayOf(task.NextTime) < today) {
        if (task.RunIfMissed) return run();
        task.NextTime = NextScheduleDay(task.WeekDay, true, today + kTenthSecond);
      }
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

TBuResult TAutomaticRuns::RunStartupTasks() {
  const TDateTime now = m_settings.Clock();
  TBuResult result = TBuResult::brOK;
  bool wait = false;
  for (int i = 0; i < static_cast<int>(m_settings.AutoTasks.size()); ++i) {
    const TAutoTask& task = m_settings.AutoTasks[static_cast<std::size_t>(i)];
    if (task.TaskPath.isEmpty() || !IsSchedulable(i)) continue;
    // Set anew for each slot, else a bsCancelAll left from before would end the loop at a slot
    // that runs nothing.
    m_jobs.SetBuStatus(TBuStatus::bsCanceled);
    // The run comes before the wait test below because it may move the NextTime that test reads. A
    // failure is noted and the series goes on.
    if (RunStartupTask(i, now) == TBuResult::brError) result = TBuResult::brError;
    // Timed and log-off tasks are waited for; a weekday log-off task only when its
    // day is near.
    wait = wait || task.BuProcess == TAutoStart::asDailyAt ||
           task.BuProcess == TAutoStart::asLogoff ||
           (task.BuProcess == TAutoStart::asWeekDay && task.NextTime < DayOf(now) + 2);
    if (m_jobs.BuStatus() == TBuStatus::bsCancelAll) break;
  }
  // Waiting outranks failure: one failed run and one waiting task give brWait.
  if (wait && (result == TBuResult::brOK || result == TBuResult::brError))
    result = TBuResult::brWait;
  return result;
}

std::optional<TBuResult> TAutomaticRuns::RunExitTask(int i, TDateTime now) {
  TAutoTask& task = m_settings.AutoTasks[static_cast<std::size_t>(i)];
  const TDateTime today = DayOf(now);
  if (task.BuProcess == TAutoStart::asLogoff) {
    const TDateTime at = TimeOfDay(task.NextTime);
    // Not due while its time of day is still ahead. A time below one minute past midnight means
    // any time of day, so it is due at once.
    const bool due = !(at > TimeOfDay(now) && at >= kOneMinute);
    const bool earlierLogon = m_logonTime > 0 && DayOf(m_logonTime) < today;
    if (!due && !earlierLogon) return std::nullopt;
    // A session begun on an earlier day makes the run count for yesterday. With 18:00 stored and
    // today the 14th, d is the 13th and the next start the 14th at 18:00; otherwise it would be
    // the 15th.
    const TDateTime d = earlierLogon ? today - 1 : today;
    const std::optional<TBuResult> result =
        m_runs.RunAutomaticTask(i, TAutoStart::asLogoff, TInteraction::iaNone, d, false);
    if (result && *result != TBuResult::brError) task.NextTime = d + 1 + at;
    return result;
  }
  if (task.BuProcess == TAutoStart::asWeekDay && today + kOneSecond > task.NextTime) {
    const std::optional<TBuResult> result =
        m_runs.RunAutomaticTask(i, TAutoStart::asWeekDay, TInteraction::iaNone, now, false);
    if (result && *result != TBuResult::brError)
      task.NextTime = NextScheduleDay(task.WeekDay, false, today + kTenthSecond);
    return result;
  }
  return std::nullopt;
}

TBuResult TAutomaticRuns::RunExitTasks() {
  const TDateTime now = m_settings.Clock();
  m_runs.FailedTask = 0;
  TBuResult result = TBuResult::brOK;
  for (int i = 0; i < static_cast<int>(m_settings.AutoTasks.size()); ++i) {
    if (m_settings.AutoTasks[static_cast<std::size_t>(i)].TaskPath.isEmpty() || !IsSchedulable(i))
      continue;
    m_jobs.SetBuStatus(TBuStatus::bsCanceled);
    const std::optional<TBuResult> run = RunExitTask(i, now);
    if (run == TBuResult::brError) result = TBuResult::brError;
    if (run && m_state.ProgramExitCode != 0) m_runs.FailedTask = i + 1;
    // Slot index 6 failing with exit code 4 gives 4 + 100 * 7 = 704.
    if (m_state.ProgramExitCode != 0)
      m_settings.LastError = m_state.ProgramExitCode + 100 * m_runs.FailedTask;
    if (m_jobs.BuStatus() == TBuStatus::bsCancelAll) break;
  }
  m_settings.SaveLastError();
  return result;
}

void TAutomaticRuns::RunDueTimedTasks() {
  m_runs.SetExitCode(0, 0);
  for (int i = 0; i < static_cast<int>(m_settings.AutoTasks.size()); ++i) {
    TAutoTask& task = m_settings.AutoTasks[static_cast<std::size_t>(i)];
    if (task.TaskPath.isEmpty() || task.BuProcess != TAutoStart::asDailyAt) continue;
    // Read per slot because an earlier run takes time: a task whose start passes meanwhile still
    // runs in this tick.
    const TDateTime now = m_settings.Clock();
    if (task.NextTime > now || !IsSchedulable(i)) continue;
    const TDateTime at = TimeOfDay(task.NextTime);
    // Missed on an earlier day and today's time still to come: wait for it.
    if (task.WeekdayInSchedule(now) && at > TimeOfDay(now)) {
      task.NextTime = DayOf(now) + at;
      continue;
    }
    // Stored before the run, so that a failing task is not due again at the next tick. The search
    // begins tomorrow: a Friday 09:00 start with Monday to Friday chosen looks from Saturday and
    // lands on Monday 09:00.
    task.NextTime = NextScheduleDay(task.WeekDay, true, DayOf(now) + 1 + at);
    m_runs.RunAutomaticTask(i, TAutoStart::asDailyAt, TInteraction::iaNone, now, false);
  }
}

TScheduleTimer::TScheduleTimer(TAutomaticRuns& runs, TGlobalSettings& settings)
    : m_runs(runs), m_settings(settings) {
  m_timer.setInterval(kIntervalMs);
  connect(&m_timer, &QTimer::timeout, this, &TScheduleTimer::Tick);
}

void TScheduleTimer::Tick() {
  // Leaves the timer as it is, so a started one goes on ticking and notices when WaitActive is set
  // later.
  if (!m_settings.WaitActive) return;
  m_timer.stop();
  if (Guard)
    Guard([this] { m_runs.RunDueTimedTasks(); });
  else
    m_runs.RunDueTimedTasks();
  // Restarted even when Guard declined the work, so the still due tasks get another try. The
  // interval counts from the end of the work.
  m_timer.start();
}
