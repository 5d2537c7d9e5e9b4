#pragma once
// The automatic tasks that run without a command naming them: those due at log-on
// when the background program starts, those due when the session ends, and the timed
// ones ("daily at a selected time") whose moment a timer tick finds has come. Each run
// goes through the schedule sequence of TTaskRuns; the next start times move as the
// task kinds ask. "Now" comes from the settings' clock, so that tests set the day.
// UI thread.
#include <QTimer>
#include <functional>

#include "app/task_runs.h"

class ILogonSessions;

// Events of automatic starts (information).
inline constexpr quint32 kEventAutoStart = 0x4000000B;

class TAutomaticRuns final {
 public:
  // All but sessions must outlive this object. sessions tells, once, when the user's
  // session began: a log-off run of a session that began on an earlier day counts for
  // yesterday. Without a session the start is taken as today.
  TAutomaticRuns(TProgramState& state, TGlobalSettings& settings, IRunJobs& jobs, TTaskRuns& runs,
                 const ILogonSessions& sessions);

  // The tasks due at start-up, in slot order: brError when a run failed, brWait when
  // some task waits for a time or for the log-off (and no after-run action came),
  // else brOK. Stops when a run cancels all.
  TBuResult RunStartupTasks();
  // The tasks due at log-off or shut-down, then the last error (task number x 100 +
  // exit code) saved: brError when a run failed, else brOK.
  TBuResult RunExitTasks();
  // One tick of the schedule timer: every timed task whose start time has come runs,
  // in slot order, and its start time moves to its next day.
  void RunDueTimedTasks();

 private:
  // A slot that cannot be scheduled (an empty weekday set where days matter, a cycle
  // of no steps, a start time that is no date) is skipped with a log line.
  bool IsSchedulable(int i) const;
  std::optional<TBuResult> RunStartupTask(int i, TDateTime now);
  std::optional<TBuResult> RunExitTask(int i, TDateTime now);

  TProgramState& m_state;
  TGlobalSettings& m_settings;
  IRunJobs& m_jobs;
  TTaskRuns& m_runs;
  // When the user logged on; 0 when unknown.
  const TDateTime m_logonTime;
};

// The schedule timer: every 10 s, while some task waits for its time (WaitActive),
// one tick of RunDueTimedTasks, during which the timer is off so that ticks never
// overlap. UI thread.
class TScheduleTimer final : public QObject {
 public:
  static constexpr int kIntervalMs = 10000;

  // runs must outlive this object.
  TScheduleTimer(TAutomaticRuns& runs, TGlobalSettings& settings);

  void Start() { m_timer.start(); }
  void Stop() { m_timer.stop(); }
  bool IsActiveForTests() const { return m_timer.isActive(); }
  // What one timeout does; public so that tests tick without waiting for the clock.
  void Tick();

  // Runs a tick's work where it may run: beside a main window only when none of its
  // runs is under way (declined work comes again at the next tick, the start times
  // not moved). None: the work runs at once.
  std::function<void(const std::function<void()>& work)> Guard;

 private:
  TAutomaticRuns& m_runs;
  TGlobalSettings& m_settings;
  QTimer m_timer;
};
