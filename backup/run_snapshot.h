#pragma once
// How a backup run reads its sources from a snapshot of their volume: IRunSnapshots
// makes one IRunSnapshot per run; the run waits for it, reads the files of that
// volume through it and releases it at the end. The snapshot layer lives above the
// run (winsched/), so the program wires its implementation into TRunServices.
#include <QString>
#include <functional>
#include <memory>

// One snapshot of one volume, made on a thread of its own.
class IRunSnapshot {
 public:
  virtual ~IRunSnapshot() = default;
  // A line in the snapshot log ("KvVss.log").
  virtual void WriteLineToLog(const QString& line) = 0;
  virtual void Start() = 0;
  // Waits at most ms milliseconds for the making to end; true once it has. The
  // status texts reach the run's callback meanwhile.
  virtual bool WaitFor(int ms) = 0;
  // After WaitFor gave true: whether the snapshot exists, and the folder it is read at.
  virtual bool Success() const = 0;
  virtual QString SnapshotPath() const = 0;
  // Why the snapshot could not be made (the requester's error message); empty otherwise.
  virtual QString ErrorText() const = 0;
  // Whether path lies on the copied volume (and is therefore in the snapshot).
  virtual bool OnVolume(const QString& path) = 0;
  // Writes the set's document as a new file; throws a stream error when it cannot.
  virtual void SaveDocument(const QString& fileName) = 0;
  // Completes the backup and deletes the snapshot; throws when that fails.
  virtual void Release() = 0;
};

class IRunSnapshots {
 public:
  virtual ~IRunSnapshots() = default;
  // The folder whose volume a snapshot of path copies (the run's "drive").
  virtual QString DriveOf(const QString& path) = 0;
  // A snapshot of drive, not yet started: its log, whether the log is written, and the
  // callback of its status texts (called on the run's thread, in order).
  virtual std::unique_ptr<IRunSnapshot> Create(const QString& drive, const QString& logFile,
                                               bool writeLog,
                                               std::function<void(const QString&)> status) = 0;
  // Gives up a snapshot whose making did not end in time: it goes on alone and
  // deletes what it made when it ends.
  virtual void Abandon(std::unique_ptr<IRunSnapshot> snapshot) = 0;
};
