#pragma once
// The program's side of the task editor's starts by hand: the runs go through the
// program's runner of jobs (its progress window and logs on a desktop), marked as a
// run in progress where the main window guards its runs, and the after-run action is
// carried out as the program around says: by its end of the session, which runs the
// log-off backups first, where it stays on the desktop. UI thread.
#include <functional>
#include <vector>

#include "app/run_jobs.h"
#include "app/schedule_slots.h"
#include "editor/editor_run_host.h"
#include "foundation/auto_task.h"
#include "foundation/program_state.h"

class TEditorRuns final : public IEditorRunHost {
 public:
  // Runs a job while a run counts as active; a guard that refuses leaves the job undone.
  using TRunGuard = std::function<void(const std::function<void()>&)>;
  // Carries out an after-run action (brShutdown, brLogOff, brStandby, brHibernate; any
  // other result does nothing).
  using TAfterRun = std::function<void(TBuResult)>;

  // None is owned; all outlive the object. guard may be empty (the job runs at once).
  TEditorRuns(IRunJobs& jobs, std::vector<TAutoTask>& autoTasks, TProgramState& state,
              TAfterRun afterRun, TRunGuard guard = {});

  bool UsedByAlternatingSchedule(const QString& taskPath) override;
  // A refused guard answers brError: nothing ran.
  TBuResult RunTaskFile(const QString& taskFile, const QString& zipName, bool simulate,
                        int priority) override;
  void PerformAction(TBuResult action) override;

 private:
  IRunJobs& m_jobs;
  TProgramState& m_state;
  TAfterRun m_afterRun;
  TRunGuard m_guard;
  TNoScheduleQuestions m_noQuestions;
  TScheduleSlots m_slots;
};
