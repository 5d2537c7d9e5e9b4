#pragma once
// IRunForZip: what the zip archives of a run (zip_run.h) ask of the run that made them:
// the run's shared state, its copies in flight (which book each entry and supervise the
// writer), the FTP server the archives go to, the archive names and the report mail.
// The run implements it. UI thread only.
#include <QString>
#include <cstdint>

#include "backup/run_context.h"
#include "foundation/settings_types.h"

class IFileSystem;
class TCopiesInFlight;
class TFtpDestination;

class IRunForZip {
 public:
  // The task, log, interface, program state and clock of the run.
  virtual TRunContext& Context() = 0;
  // The copies of the run between their start and their end.
  virtual TCopiesInFlight& Copies() = 0;
  // The disk the archives are written to (or built on, for an FTP run).
  virtual IFileSystem& Disk() const = 0;
  // The server of an FTP run; null when the archives are written in place.
  virtual TFtpDestination* FtpDestination() = 0;
  // Makes a destination folder with its parents (TBackupRun::CreateDirWithLog).
  virtual bool CreateDirWithLog(const QString& Dir, const QString& GMsg, bool IsSub,
                                std::uint32_t* Error) = 0;
  // The base folder of the run, and the archive name of a source folder in the layout of
  // one archive per source folder.
  virtual const QString& RunBaseFolder() const = 0;
  virtual QString RootZipName(const QString& sourcePath) = 0;
  // The archives are encrypted, with this AES key mode (1 AES-128, 3 AES-256).
  virtual bool Encrypts() const = 0;
  virtual int GetAesKeyMode() const = 0;
  // The user may be asked (iaPrompt or iaErrorPrompt).
  virtual bool Prompts() const = 0;
  // The status of the run so far (a cancel, a full destination, a broken connection).
  virtual TBuStatus RunStatus() const = 0;
  // The run's snapshot document in its private folder; empty when there is none.
  virtual const QString& SnapshotDocument() const = 0;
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
  ~IRunForZip() = default;
};
