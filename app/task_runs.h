#pragma once
// Runs of task files and automatic tasks as the command line asks for them: backup
// task files one after the other, "#" (all automatic tasks), "#n" (automatic task n)
// with their alternating schedules kept in step, and restore, verify and clean-up
// task files. Each run goes to the task runner (IRunJobs). A task that does not exist
// ends the series with exit code 1 ("Task not found"). UI thread.
#include <QString>
#include <optional>

#include "app/global_settings.h"
#include "app/run_jobs.h"
#include "app/system_actions.h"
#include "foundation/program_state.h"

class TTaskRuns final {
 public:
  // All must outlive this object. settings holds the automatic tasks; the clock is
  // the one of its automatic tasks.
  TTaskRuns(TProgramState& state, TGlobalSettings& settings, IRunJobs& jobs,
            ISystemActions& system);

  // After-run actions of command-line tasks are allowed (they get Nr -1, else 0).
  bool AllowAction = true;
  // A replacement source folder was given (one-click backup of a folder).
  bool HasReplacementSource = false;
  // Number of the automatic task whose run set the exit code.
  int FailedTask = 0;
  // Backup runs started so far (a repeated run counts once).
  int TasksRun = 0;

  void SetExitCode(int exitCode, int taskNr);

  // Runs the comma-separated task list (task files, or "#" / "#n" first): the result
  // is brError when a run failed, else the first result that is not brOK (after-run
  // actions). iaNone takes the mode of the automatic tasks, or iaDelay for task files.
  TBuResult RunBackupTasks(const QString& tasks, TInteraction iaMode, TThreadPriority priority);

  // Runs restore, verify or clean-up task files in list order until one fails.
  TBuResult RunRestoreTasks(const QString& tasks, int selAction, TInteraction iaMode);
  TBuResult RunVerifyTasks(const QString& tasks, int selAction, TInteraction iaMode);
  TBuResult RunCleanupTasks(const QString& tasks, int selAction, TInteraction iaMode);

  // One automatic task (index i) for a run on date d: its schedule step, the missed
  // full backup, the run (repeated on request), the step's advance unless the run
  // failed, and the saved state. A step that says "no run now" runs nothing (and
  // gives no result) unless evenWithoutStep, as a start that names the task asks.
  // iaNone takes the task's own mode.
  std::optional<TBuResult> RunAutomaticTask(int i, TAutoStart kind, TInteraction iaMode,
                                            TDateTime d, bool evenWithoutStep);

 private:
  enum class TToolKind { Restore, Verify, Cleanup };
  TBuResult RunToolTasks(TToolKind kind, const QString& tasks, int selAction, TInteraction iaMode);
  TBuResult RunAutomaticTasks(const QString& tasks, TInteraction iaMode);
  TBuResult RunTaskFiles(const QString& tasks, TInteraction iaMode, TThreadPriority priority);
  void RunMissedFullBackup(int i, TInteraction iaMode, TDateTime d);
  TBuResult RunRepeated(int nr, TInteraction iaMode, TThreadPriority priority, const QString& path);
  void ReportMissingToolTask(TToolKind kind, const QString& path, TInteraction iaMode);

  TProgramState& m_state;
  TGlobalSettings& m_settings;
  IRunJobs& m_jobs;
  ISystemActions& m_system;
};
