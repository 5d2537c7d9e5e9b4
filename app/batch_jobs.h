#pragma once
// The task runner of korvane's batch starts: backup task files run through the backup
// runner (backup/backup_run.h) with the terminal's quiet run interface, whose Cancel
// is the termination signals of the process: error lines as they are written, a
// progress line on a terminal, and one summary line per task go to the given stream. Restore
// task files run through the restore run of the tools (tools/restore_run.h) with the
// same interface, and so do verify and clean-up task files (tools/verify_run.h,
// tools/cleanup_run.h). Every run sends its report mail through the program's mailer
// (runkit/program_mailer.h). UI thread.
#include <atomic>
#include <memory>
#include <vector>

#include "app/run_jobs.h"
#include "app/run_snapshots.h"
#include "backup/backup_run.h"
#include "foundation/auto_task.h"
#include "foundation/program_state.h"
#include "runkit/program_mailer.h"
#include "runkit/task_log.h"
#include "task/terminal_run_ui.h"
#include "tools/cleanup_run.h"
#include "tools/restore_run.h"
#include "tools/verify_run.h"

class IReportMailUi;

class TBatchJobs final : public IRunJobs {
 public:
  // autoTasks: the program's automatic tasks (automatic task n is entry n - 1); err:
  // the stream of the run's lines (standard error); windowUi and windowServices: the
  // run interface and task services of a desktop for backup runs (null: the
  // terminal's quiet ones; the summaries and error lines go to err either way);
  // windowToolUi: with windowUi, the windows of restore, verify and clean-up runs that
  // may show windows (not quiet ones, which run as without a display); windowMailUi:
  // with windowUi, the report mail's windows (null: none). All arguments must outlive
  // the object.
  TBatchJobs(TProgramState& state, ITaskLogHost& host, std::vector<TAutoTask>& autoTasks,
             std::FILE* err, IRunUi* windowUi = nullptr,
             TQuietTaskServices* windowServices = nullptr, IToolRunUi* windowToolUi = nullptr,
             IReportMailUi* windowMailUi = nullptr);

  void SetCommandValues(const TJobCommandValues& values) override;
  void SetBuAction(int action) override { m_run.SetBuAction(action); }
  void SetSimulated(bool simulated) override { m_run.SetSimulated(simulated); }
  TBuResult DoBackupJob(int nr, TInteraction interAct, TThreadPriority priority,
                        const QString& taskPath) override;
  TBuStatus BuStatus() const override { return m_run.RunStatus(); }
  void SetBuStatus(TBuStatus status) override { m_run.SetRunStatus(status); }
  TBuResult StartRestoreJob(const QString& taskFile, int, int, TInteraction mode) override;
  TBuResult StartVerifyJob(const QString& taskFile, int logMode, int waitTime, int selAction,
                           TInteraction mode) override;
  TBuResult StartCleanupJob(const QString& taskFile, int waitTime, int selAction,
                            TInteraction mode) override;

  // Set when the process is asked to stop; the runs take it as a press of Cancel.
  std::atomic<bool>& CancelFlag() { return m_ui.CancelFlag(); }

 private:
  // The services of a tool run in mode: the windows when there are any and the mode
  // may show them, else the terminal's quiet interface.
  TRestoreServices ToolServices(TInteraction mode);
  // The exit code of a tool run, failed when its after-run action was refused.
  int ToolExitCode(int exitCode);
  TRunServices Services(ITaskLogHost& host, IRunUi* windowUi, TQuietTaskServices* windowServices);
  void Summarize(const QString& taskPath, int exitCode);

  TProgramState& m_state;
  ITaskLogHost& m_host;
  TTaskLog m_log;
  TTerminalRunUi m_ui;
  IRunUi* m_windowUi;
  IToolRunUi* m_windowToolUi;
  IReportMailUi* m_windowMailUi;
  // The report mails of all runs go through the program's mailer.
  std::unique_ptr<TSendrix> m_mailer = NewProgramMailer();
  TRunSnapshots m_snapshots;
  TBackupRun m_run;
  std::unique_ptr<TRestoreRun> m_restore;  // made for each restore task
  std::unique_ptr<TVerifyRun> m_verify;    // made for each verify task
  std::unique_ptr<TCleanupRun> m_cleanup;  // made for each clean-up task
};
