#pragma once
// The task runner of a korvane that has no backup, restore, verify or clean-up
// engine: a missing backup task file is reported as every backup job reports it
// (exit code 1, the default log, the error log, a message or an event); any other
// job writes a section into the default log saying that the run is not available
// and ends with exit code 5. UI thread.
#include "app/run_jobs.h"
#include "backup/task_log.h"
#include "foundation/program_state.h"

class TBatchJobs final : public IRunJobs {
 public:
  // autoTaskName gives the task name of automatic task nr (1-16) for log lines.
  TBatchJobs(TProgramState& state, ITaskLogHost& host, std::function<QString(int)> autoTaskName);

  void SetCommandValues(const TJobCommandValues& values) override;
  void SetBuAction(int) override {}
  TBuResult DoBackupJob(int nr, TInteraction interAct, TThreadPriority priority,
                        const QString& taskPath) override;
  TBuStatus BuStatus() const override { return m_status; }
  void SetBuStatus(TBuStatus status) override { m_status = status; }
  TBuResult StartRestoreJob(const QString& taskFile, int, int, TInteraction mode) override;
  TBuResult StartVerifyJob(const QString& taskFile, int, int, int, TInteraction mode) override;
  TBuResult StartCleanupJob(const QString& taskFile, int, int, TInteraction mode) override;

 private:
  TBuResult NotAvailable(const QString& action, const QString& taskFile, TInteraction mode);

  TProgramState& m_state;
  ITaskLogHost& m_host;
  std::function<QString(int)> m_autoTaskName;
  TTaskLog m_log;
  TBuStatus m_status = TBuStatus::bsOK;
};
