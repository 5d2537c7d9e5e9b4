/*
 * Runs the editor's tasks through the program's job runner, inside the caller's guard if there is
 * one, and passes schedule checks and after-run actions on.
 */
#include "app/editor_runs.h"

#include <utility>

// m_slots is built on m_noQuestions, so that member has to stay declared before it.
TEditorRuns::TEditorRuns(IRunJobs& jobs, std::vector<TAutoTask>& autoTasks, TProgramState& state,
                         TAfterRun afterRun, TRunGuard guard)
    : m_jobs(jobs),
      m_state(state),
      m_afterRun(std::move(afterRun)),
      m_guard(std::move(guard)),
      m_slots(autoTasks, m_noQuestions) {}

bool TEditorRuns::UsedByAlternatingSchedule(const QString& taskPath) {
  return m_slots.CheckSchedule(taskPath);
}

TBuResult TEditorRuns::RunTaskFile(const QString& taskFile, const QString& zipName, bool simulate,
                                   int priority) {
  TBuResult result = TBuResult::brError;
  // Captures locals by reference, so the guard must call it before returning, not store it. A
  // guard that never calls it leaves result at brError.
  auto job = [&] {
    TJobCommandValues values;
    values.CmdZip = zipName;
    m_jobs.SetCommandValues(values);
    m_jobs.SetSimulated(simulate);
    m_state.ProgramExitCode = 0;
    result = m_jobs.DoBackupJob(-1, TInteraction::iaPrompt, static_cast<TThreadPriority>(priority),
                                taskFile);
    // Later jobs of the runner (the main window's starts) run as their tasks say.
    m_jobs.SetSimulated(false);
    m_jobs.SetCommandValues(TJobCommandValues());
  };
  if (m_guard)
    m_guard(job);
  else
    job();
  return result;
}

void TEditorRuns::PerformAction(TBuResult action) { m_afterRun(action); }
