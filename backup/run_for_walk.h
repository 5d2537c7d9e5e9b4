#pragma once
// IRunForWalk: what the backup of one folder (folder_walk.h) asks of the run it belongs
// to: the run's shared state, its copies in flight, the archives or the FTP server of
// its layout, the folder last written into, its logged operations on the destination
// and the progress of the whole run. The run implements it. UI thread only.
#include <QString>
#include <cstdint>

#include "backup/run_context.h"
#include "foundation/file_time.h"

class IFileSystem;
class TCopiesInFlight;
class TFtpDestination;
class TRunFileOps;
class TZipRun;

class IRunForWalk {
 public:
  // The task, log, interface, program state and clock of the run.
  virtual TRunContext& Context() = 0;
  // The copies of the run between their start and their end.
  virtual TCopiesInFlight& Copies() = 0;
  // The disk of the run's source and destination (TRunServices::disk).
  virtual IFileSystem& Disk() const = 0;
  // The archives of a zip layout and the server of an FTP run; null otherwise.
  virtual TZipRun* ZipRun() = 0;
  virtual TFtpDestination* FtpDestination() = 0;
  // The run's logged operations on its destination.
  virtual TRunFileOps FileOps() = 0;
  // Makes a destination folder with its parents (TBackupRun::CreateDirWithLog).
  virtual bool CreateDirWithLog(const QString& Dir, const QString& GMsg, bool IsSub,
                                std::uint32_t* Error) = 0;
  // Gives a destination file or folder attributes (TBackupRun::SetAttrWithLog).
  virtual int SetAttrWithLog(const QString& FileName, std::uint32_t Attr, bool Force,
                             const QString& GMsg) = 0;
  // The base folder of the run.
  virtual const QString& RunBaseFolder() const = 0;
  // The day the run's age limits count from.
  virtual TDateTime Today() const = 0;
  // Whether source files are read under another drive (the command line's mapping), and
  // the name a source file is read under.
  virtual bool MapsSourceDrive() const = 0;
  virtual QString ReadName(const QString& sourceName) const = 0;
  // The destination folder written into last, which the walk keeps up to date.
  virtual const QString& CurrentDestFolder() const = 0;
  virtual void SetCurrentDestFolder(const QString& folder) = 0;
  // Whether the destination folder of the folder whose files were walked last held files
  // when it was listed (listed_facts.h), which the walk keeps up to date.
  virtual bool LastDestHeldFiles() const = 0;
  virtual void SetLastDestHeldFiles(bool held) = 0;
  // Records a link that is not followed (TBackupRun::WriteLinkFile).
  virtual void WriteLinkFile(const QString& linkDest, const QString& target, std::uint32_t kind,
                             TRunCounters& counters) = 0;
  // The progress window: the elapsed time; the total bar after the files and bytes done,
  // with a known expected total first raised to the files and bytes the walk has met (the
  // done ones, and before a copy the file about to be copied too); and the expected total
  // raised to what the walk has met at the end of a folder. The counts a task saved from
  // its last run are only an estimate.
  virtual void ShowElapsedTime() = 0;
  virtual void ShowTotalProgress(int filesDone, std::int64_t bytesDone, std::int64_t filesMet,
                                 std::int64_t bytesMet) = 0;
  virtual void ShowExpectedTotal(std::int64_t files, std::int64_t bytes) = 0;
  // A simulated run, and a copy it logs instead of making (counted as copied).
  virtual bool Simulated() const = 0;
  virtual void NoteSimulatedCopy(const QString& source, const QString& dest, bool replace,
                                 std::int64_t size, TRunCounters& counters) = 0;

  // The parts of the run's context that its users reach most.
  TBackupTask& Task() { return Context().Task(); }
  TTaskLog& Log() { return Context().Log(); }
  IRunUi& Ui() { return Context().Ui(); }
  QDateTime Now() { return Context().Now(); }

 protected:
  ~IRunForWalk() = default;
};
