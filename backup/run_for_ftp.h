#pragma once
// IRunForFtp: what the FTP server of a run (ftp_destination.h) asks of the run that set
// it up: the run's shared state, its copies in flight (which run and book the uploads),
// the destination the run was given, its status and failure, and the report mail. The
// run implements it. UI thread only.
#include <QDateTime>
#include <QString>
#include <cstdint>

#include "backup/run_context.h"
#include "foundation/settings_types.h"
#include "foundation/thread_priority.h"

class IFileSystem;
class TCopiesInFlight;

class IRunForFtp {
 public:
  // The task, log, interface, program state and clock of the run.
  virtual TRunContext& Context() = 0;
  // The copies of the run between their start and their end.
  virtual TCopiesInFlight& Copies() = 0;
  // The local disk the files are read from.
  virtual IFileSystem& Disk() const = 0;
  // The priority of the run's copy workers.
  virtual TThreadPriority CopyThreadPriority() const = 0;
  // The destination text with its placeholders expanded, and the command line's backup
  // folder below it (empty: none).
  virtual const QString& RunDestination() const = 0;
  virtual const QString& CommandBackupFolder() const = 0;
  // The name a source file is read under (its drive replaced by the command's mapping).
  virtual QString ReadName(const QString& sourceName) const = 0;
  // The user may be asked for passwords and answers (prompting or iaQuietError).
  virtual bool MayAskUser() const = 0;
  // The status of the run so far; StopRun ends the run with status (a broken connection).
  virtual TBuStatus RunStatus() const = 0;
  virtual void StopRun(TBuStatus status) = 0;
  // The message of a failed run: set, and whether one was set already.
  virtual bool HasFailureText() const = 0;
  virtual void SetFailureText(const QString& text) = 0;
  // The job's exit code (merged into the program's) for job number nr.
  virtual void SetExitCode(int code, int nr) = 0;
  // A date-time as the run's log lines show it.
  virtual QString DateTimeText(const QDateTime& dt) const = 0;
  // A line for the report mail.
  virtual void AddToMail(const QString& line) = 0;
  // The total bar after a file.
  virtual void ShowTotalProgress(int filesDone, std::int64_t bytesDone) = 0;

  // The parts of the run's context that its users reach most.
  TBackupTask& Task() { return Context().Task(); }
  TTaskLog& Log() { return Context().Log(); }
  IRunUi& Ui() { return Context().Ui(); }
  TProgramState& State() { return Context().State(); }
  TRunCounters& Counters() { return Context().Counters(); }
  QDateTime Now() { return Context().Now(); }

 protected:
  ~IRunForFtp() = default;
};
