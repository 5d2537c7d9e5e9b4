#pragma once
// IRunForCopies: what the copies in flight of a backup run (copies_in_flight.h) ask of
// the run that owns them. The run implements it; tests reach it through the run. UI
// thread only.
#include <QString>
#include <cstdint>
#include <memory>

#include "foundation/settings_types.h"
#include "foundation/thread_priority.h"

class IFileSystem;
class IRunTicks;
class TEncryption;
class TRunContext;
class TRunFileOps;
class TZipRun;

class IRunForCopies {
 public:
  // The task, log, interface, program state and clock of the run.
  virtual TRunContext& Context() = 0;
  // The disk of the run's destination and of its copy workers.
  virtual IFileSystem& Disk() const = 0;
  // The run's logged file operations on its destination.
  virtual TRunFileOps FileOps() = 0;
  // The tick count and sleeps the copies measure and throttle with.
  virtual IRunTicks& RunTicks() = 0;
  // The archives of a run in a zip layout; null in the other layouts.
  virtual TZipRun* ZipRun() = 0;
  // The base folder of the run (security copies by root folder are made below it).
  virtual const QString& RunBaseFolder() const = 0;
  // The expected total of the run: bytes when progress goes by size, else files.
  virtual std::int64_t ExpectedTotal() const = 0;
  // Whether the temporary target file of a failed copy is deleted (a program setting).
  virtual bool DeletesFailedCopies() const = 0;
  // The priority of the run's copy workers.
  virtual TThreadPriority CopyThreadPriority() const = 0;
  // The name a source file is read under (its drive replaced by the command's mapping).
  virtual QString ReadName(const QString& sourceName) const = 0;
  // A new encryption object for the run's password, key mode and buffer size.
  virtual std::unique_ptr<TEncryption> MakeEncryption() const = 0;
  // The time since the start of the run in the progress window; with the run's tick
  // (RunTicks) when the caller has just read it, so that the clock is read once.
  virtual void ShowElapsedTime() = 0;
  virtual void ShowElapsedTimeAt(std::uint32_t tick) = 0;
  // The run stops with status (a full destination, a cancel after a time-out).
  virtual void StopRun(TBuStatus status) = 0;

 protected:
  ~IRunForCopies() = default;
};
