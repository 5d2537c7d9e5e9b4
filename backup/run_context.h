#pragma once
// TRunContext: what every phase of a backup run shares: the task being run, its log,
// the way to the user (IRunUi), the program's state, the run's counters and its clock.
// The phases reach these through the accessors below; the context owns the task, the
// log and the quiet interface it makes when none is given, and outlives every phase
// of the run that holds it. Everything is used on the UI thread.
#include <QDateTime>
#include <cstdint>
#include <functional>
#include <memory>

#include "foundation/program_state.h"
#include "runkit/task_log.h"
#include "task/backup_task.h"
#include "task/run_ui.h"

// Counters of a run. The folder loop zeroes them before the destination is tested;
// the per-folder backup only adds to them.
struct TRunCounters {
  int TotalFiles = 0;               // files selected for the backup
  std::int64_t TotalBytes = 0;      // size of the selected files
  int CopiedFiles = 0;              // files copied
  std::int64_t CopiedBytes = 0;     // size of the copied files
  std::int64_t BytesNotCopied = 0;  // size of the files that failed
  int Warnings = 0;
  int Errors = 0;
  int DeletedFiles = 0;  // deleted by the synchronisation
  int ClearedFiles = 0;  // deleted while emptying destination folders for a new backup
};

// Adds to to what changed from before to after: work booked while the walk had gone on
// also counts where the walk is set back to.
inline void AddCounterChange(TRunCounters& to, const TRunCounters& after,
                             const TRunCounters& before) {
  to.TotalFiles += after.TotalFiles - before.TotalFiles;
  to.TotalBytes += after.TotalBytes - before.TotalBytes;
  to.CopiedFiles += after.CopiedFiles - before.CopiedFiles;
  to.CopiedBytes += after.CopiedBytes - before.CopiedBytes;
  to.BytesNotCopied += after.BytesNotCopied - before.BytesNotCopied;
  to.Warnings += after.Warnings - before.Warnings;
  to.Errors += after.Errors - before.Errors;
  to.DeletedFiles += after.DeletedFiles - before.DeletedFiles;
  to.ClearedFiles += after.ClearedFiles - before.ClearedFiles;
}

class TRunContext final {
 public:
  using TClock = std::function<QDateTime()>;
  // state and logHost must outlive the context. ui (not owned) null: a quiet interface
  // that writes its lines to the run's log; clock empty: the current local time. The
  // task starts empty, with the clock's day as its today.
  TRunContext(TProgramState& state, ITaskLogHost& logHost, IRunUi* ui, TClock clock);
  ~TRunContext();
  TRunContext(const TRunContext&) = delete;
  TRunContext& operator=(const TRunContext&) = delete;

  // The task being run; it is loaded into and changed by the run's phases.
  TBackupTask& Task() { return *m_task; }
  // The run's task log.
  TTaskLog& Log() { return *m_log; }
  // The way to the user: the given interface or the quiet one.
  IRunUi& Ui() { return *m_ui; }
  // The program's state (settings, folders, the program's exit code).
  TProgramState& State() { return m_state; }
  // The run's clock: the current local time, or what a test sets.
  QDateTime Now() const { return m_clock(); }
  // The same in milliseconds since the epoch. The system's clock is read without the
  // local time, whose conversion looks at the time zone on every call.
  qint64 NowMSecs() const;
  // The same as a date-time value.
  TDateTime NowDateTime() const;
  // The counters of the run in work; they stay readable after the run ends until the
  // next run or ResetCounters zeroes them.
  TRunCounters& Counters() { return m_counters; }
  void ResetCounters() { m_counters = {}; }

 private:
  TProgramState& m_state;
  bool m_systemClock;  // no clock was given: m_clock reads the system's (set first)
  TClock m_clock;
  std::unique_ptr<TTaskLog> m_log;
  std::unique_ptr<IRunUi> m_ownUi;
  IRunUi* m_ui;
  std::unique_ptr<TBackupTask> m_task;
  TRunCounters m_counters;
};
