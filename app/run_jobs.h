#pragma once
// The jobs that the program control starts: backup task files, and restore, verify
// and clean-up task files. The task runner implements them; tests use a fake.
// UI thread.
#include <QString>

#include "backup/job_command_values.h"
#include "foundation/settings_types.h"
#include "foundation/thread_priority.h"

// The exit code of a start whose after-run action could not be carried out: the
// start was aborted by an error.
inline constexpr int kExitActionFailed = 5;

class IRunJobs {
 public:
  virtual ~IRunJobs() = default;

  virtual void SetCommandValues(const TJobCommandValues& values) = 0;
  // After-run action preselected in the progress window (0 none, 1 shut down, 2 log
  // off, 3 standby, 4 hibernate).
  virtual void SetBuAction(int action) = 0;
  // The backup runs that follow only simulate ("Simulate backup ..."): every decision
  // of a real run, logged, with nothing written but the task log; until switched off.
  virtual void SetSimulated(bool simulated) = 0;

  // Loads and runs one backup task file. nr: the automatic task number 1-16, -1 for
  // a task of the command line with after-run actions allowed, 0 otherwise. A job
  // that fails sets the program's exit code. brRepeat asks for the same task again.
  virtual TBuResult DoBackupJob(int nr, TInteraction interAct, TThreadPriority priority,
                                const QString& taskPath) = 0;
  // State of the last backup run: bsCancelAll stops a series of tasks.
  virtual TBuStatus BuStatus() const = 0;
  virtual void SetBuStatus(TBuStatus status) = 0;

  // Run an existing restore, verify or clean-up task file and set the exit code.
  // waitTime: seconds that timed prompts wait; selAction: the after-run action code;
  // logMode: the log mode of a verify task that names none.
  virtual TBuResult StartRestoreJob(const QString& taskFile, int waitTime, int selAction,
                                    TInteraction mode) = 0;
  virtual TBuResult StartVerifyJob(const QString& taskFile, int logMode, int waitTime,
                                   int selAction, TInteraction mode) = 0;
  virtual TBuResult StartCleanupJob(const QString& taskFile, int waitTime, int selAction,
                                    TInteraction mode) = 0;
};
