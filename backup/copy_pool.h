#pragma once
// The copies of a folder that run side by side (TCopiesInFlight::Workers of them).
//
// The folder walk decides file after file in source order, as it always has, and
// hands each copy to the pool instead of waiting for the one before. The copies end
// in the order they were handed over: each one's end (the copy put in place, its
// security copy, its archive bit, its log lines and counts) is done on the run's
// thread when the walk needs room for a further copy or reaches the end of the
// folder. What the walk writes to the log meanwhile is held back and written where a
// run with one worker would have written it, so the log does not depend on how many
// copies run at once.
//
// A copy whose end stops the run (a full destination, a cancel, a time-out that ends
// the run) takes the copies behind it down with it: they are cancelled, their files
// removed, their held lines dropped and the counters set back to where the walk
// stood when it began the first of them, as if the walk had stopped there. A copy
// that finds the destination full while copies behind it are under way may have met
// the room they took, which a run with one worker would have left it: those copies
// are cancelled and their files removed, it is made once more on its own, and only
// if it fails again does the full destination stop the run; else they begin again.
//
// Owned by the run's copies in flight (copies_in_flight.h); UI thread only, like the run.
#include <deque>
#include <memory>
#include <vector>

#include "backup/copy_props.h"
#include "backup/replaced_copy.h"
#include "backup/run_context.h"
#include "platform/created_file_mode.h"
#include "runkit/task_log.h"

class TEncryption;

// What the pool holds when the walk is about to begin a further copy.
struct TPoolLoad {
  std::size_t items = 0;         // copies not yet ended, running or done
  std::size_t longItems = 0;     // of them, the ones that are not short
  std::size_t shortRunning = 0;  // short copies running or waiting for a thread
  std::size_t longRunning = 0;   // other copies running
};

// One copy handed to the pool and not yet ended.
struct TPooledCopy {
  TCopyProps Props;
  std::unique_ptr<TCopyThread> Worker;
  // The worker's own encryption object (an encrypted run); null otherwise.
  std::unique_ptr<TEncryption> Encryption;
  // The worker's progress step: its size and the bytes measured for the rate.
  std::int64_t StepSize = 0;
  std::int64_t StepCount = 0;
  int LastReport = 0;  // watchdog tick of its last report
  // The old copy it replaces, let go when this copy has ended or been cancelled.
  TReplacedCopy Replaced;
  // Set when the walk began the next copy while this one ran: from then on the walk's
  // lines belong after this copy's end (After), and CountersAt is where the counters
  // would stand had the walk stopped there (the ends of copies since added in), with
  // NextSize the size of the file whose copy it began.
  bool Followed = false;
  TLogHold After;
  TRunCounters CountersAt;
  std::int64_t NextSize = 0;
};

struct TCopyPool {
  std::deque<std::unique_ptr<TPooledCopy>> Items;  // in the order the walk began them
  TPooledCopy* Waited = nullptr;                   // the copy whose end is being awaited
  int WatchTicks = 0;  // watchdog ticks so far, for each copy's time-out
  std::vector<std::unique_ptr<TEncryption>> FreeEncryption;
  // The mode a new copy takes in the destination folder, asked once for the folder.
  TCreatedModeAnswer DestCreatedMode;
  // What BeginNextCopy found about the copy it made room for, taken by StartPooledCopy:
  // whether it is short, and whether it is made on the run's thread (every worker is
  // busy and it is short).
  struct TNextCopy {
    bool Short = false;
    bool Here = false;
  } Next;

  // True when a copy in the pool is still running.
  bool Running() const;
  // What the pool holds now.
  TPoolLoad Load() const;
};

// Where the walk's next copy goes.
enum class TNextCopyPlace {
  kPool,  // into the pool, on a worker
  kHere,  // made on the run's thread: every worker is busy, and it is short
  kWait,  // nowhere yet: the oldest copy is ended first, and the pool asked again
};

// Where the next copy (isShort: CopyIsShort) goes, with workers copies side by side
// and the oldest copy in the pool still running or not. One worker keeps one copy, as
// a run always did. More keep a thread each for copies that are not short, and short
// copies by batches: the workers run them one after the other (kShortBatch to a
// thread), so as many batches as workers may be on their way, less one for the run's
// own thread, which is as busy as a worker while short copies go by. Twice as many copies as
// may run are kept, so that finished copies, ended in order, do not hold the workers
// up; fewer of them may be long, each of which holds a large buffer.
TNextCopyPlace PlaceNextCopy(const TPoolLoad& load, bool isShort, bool oldestRunning, int workers);

// The transfer buffer of a copy worker for a source of listedSize bytes, with the
// task's buffer size as the most: no larger than the source and one byte (so that one
// read finds its end), and at least 64 KiB. A run of small files then does not take
// (and give back to the system) a large buffer per file; a source that grew since it
// was listed is copied in more reads.
std::uint32_t CopyBufferSize(std::int64_t listedSize, int taskBufferSize);

// The number of copy workers for a setting (0 or less: the number of cores), at
// least 1 and at most 8.
int CopyWorkerCount(int setting);
