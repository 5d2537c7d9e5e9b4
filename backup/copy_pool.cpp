// One file of TCopiesInFlight, which has a file per part of its work (why: copies_in_flight.h).
// The copies of a folder side by side (copy_pool.h): handed over by the walk, ended in
// the order it began them, with the walk's lines held back until their place in the
// log comes.
#include "backup/copy_pool.h"

#include <QThread>
#include <algorithm>
#include <utility>

#include "backup/copies_in_flight.h"
#include "backup/run_ticks.h"
#include "engine/copy_thread.h"
#include "engine/encryption.h"
#include "engine/job_wakes.h"
#include "foundation/file_error.h"
#include "foundation/long_path.h"

namespace {

constexpr int kMaxCopyWorkers = 8;
// A copy taken down by the stop of a copy ahead of it gets this long to end.
constexpr int kDropGraceMs = 2000;

// Encryption objects of workers given up after a time-out: such a worker may still
// run on with its object, so the object lives until the program ends.
void RetireEncryption(std::unique_ptr<TEncryption> encryption) {
  static std::vector<std::unique_ptr<TEncryption>> retired;
  if (encryption) retired.push_back(std::move(encryption));
}

// Cancels the worker of a copy that is not to end and waits for it; one that does not
// end in time is left to end on its own. Its file is removed: the temporary copy
// beside an old one, or a new copy that this run made.
void CancelCopy(IFileSystem& disk, TPooledCopy& copy) {
  if (copy.Worker) {
    copy.Worker->SetPaused(false);
    if (!copy.Worker->Done()) copy.Worker->CancelThread();
    if (!copy.Worker->Done()) {
      TCopyThread::Abandon(std::move(copy.Worker), kDropGraceMs);
      RetireEncryption(std::move(copy.Encryption));
    }
    copy.Worker.reset();
  }
  ExtDeleteExistingFile(disk, copy.Props.TName, true);
}

}  // namespace

bool TCopyPool::Running() const {
  return std::any_of(Items.begin(), Items.end(),
                     [](const auto& c) { return c->Worker && !c->Worker->Done(); });
}

std::uint32_t CopyBufferSize(std::int64_t listedSize, int taskBufferSize) {
  constexpr std::int64_t kLeast = 0x10000;
  const std::int64_t most = std::max<std::int64_t>(taskBufferSize, kLeast);
  if (listedSize < 0) return static_cast<std::uint32_t>(most);  // not known
  return static_cast<std::uint32_t>(std::clamp(listedSize + 1, kLeast, most));
}

int CopyWorkerCount(int setting) {
  // The cores this process may run on, as the deflate threads count them.
  const int cores = QThread::idealThreadCount();
  return std::clamp(setting > 0 ? setting : cores, 1, kMaxCopyWorkers);
}

TNextCopyPlace PlaceNextCopy(const TPoolLoad& load, bool isShort, bool oldestRunning, int workers) {
  if (workers <= 1) return load.items == 0 ? TNextCopyPlace::kPool : TNextCopyPlace::kWait;
  const auto threads = static_cast<std::size_t>(workers);
  const bool kept =
      load.items < 2 * threads * kShortBatch && (isShort || load.longItems < 2 * threads);
  if (!kept) return TNextCopyPlace::kWait;
  const std::size_t shortRunning = load.shortRunning + (isShort ? 1 : 0);
  const std::size_t batches = (shortRunning + kShortBatch - 1) / kShortBatch;
  // While short copies go by, the run's thread is busy as well: it decides and ends
  // one as fast as a worker makes one, so it counts as a worker.
  const std::size_t room = batches > 0 ? std::max<std::size_t>(threads - 1, 1) : threads;
  if (load.longRunning + (isShort ? 0 : 1) + batches <= room) return TNextCopyPlace::kPool;
  return isShort && oldestRunning ? TNextCopyPlace::kHere : TNextCopyPlace::kWait;
}

TPoolLoad TCopyPool::Load() const {
  TPoolLoad load;
  load.items = Items.size();
  for (const auto& c : Items) {
    const bool running = c->Worker && !c->Worker->Done();
    if (c->Props.Short) {
      load.shortRunning += running ? 1 : 0;
    } else {
      ++load.longItems;
      load.longRunning += running ? 1 : 0;
    }
  }
  return load;
}

bool TCopiesInFlight::BeginNextCopy(TDirCall& call, std::int64_t size, bool isShort) {
  if (!m_pool) m_pool = std::make_unique<TCopyPool>();
  TCopyPool& pool = *m_pool;
  if (!pool.Items.empty()) {
    // The first file after the newest copy is where a run with one worker ends that
    // copy; a further one (the one before began no copy after all) changes nothing.
    TPooledCopy& newest = *pool.Items.back();
    if (!newest.Followed) {
      newest.Followed = true;
      newest.CountersAt = call.Counters;
      newest.NextSize = size;
    }
    Log().HoldLines(&newest.After);
  }
  pool.Next = {isShort, false};
  while (!pool.Items.empty()) {
    const TPooledCopy& oldest = *pool.Items.front();
    const bool oldestRunning = oldest.Worker && !oldest.Worker->Done();
    switch (PlaceNextCopy(pool.Load(), isShort, oldestRunning, m_workers)) {
      case TNextCopyPlace::kPool:
        return true;
      case TNextCopyPlace::kHere:
        // A short copy takes the run less time than a wait for a worker would.
        pool.Next.Here = true;
        TWorkerThread::HandOverShortJobs();  // the batch begun runs meanwhile
        return true;
      case TNextCopyPlace::kWait:
        if (!FinishOldestCopy(call, size)) return false;
        break;
    }
  }
  return true;
}

void TCopiesInFlight::StartPooledCopy(TDirCall& call) {
  if (!m_pool) m_pool = std::make_unique<TCopyPool>();
  TCopyPool& pool = *m_pool;
  auto copy = std::make_unique<TPooledCopy>();
  copy->Props = std::exchange(call.Copy, TCopyProps{});
  const TCopyPool::TNextCopy next = std::exchange(pool.Next, {});
  copy->Props.Short = next.Short;
  if (m_encryption) {
    if (pool.FreeEncryption.empty()) {
      copy->Encryption = m_run.MakeEncryption();
    } else {
      copy->Encryption = std::move(pool.FreeEncryption.back());
      pool.FreeEncryption.pop_back();
    }
  }
  // Not on a run that may ask for another medium: a file held open keeps the medium
  // in use.
  if (copy->Props.DExist && !call.APrompt) copy->Replaced.Hold(copy->Props.EName);
  copy->Worker = MakeCopyWorker(copy->Props, copy->Encryption.get());
  TPooledCopy* const raw = copy.get();
  copy->Worker->SetOnProgress(
      [this, raw](TFileAction a, qint64 n, bool s) { ShowPooledProgress(*raw, a, n, s); });
  copy->LastReport = pool.WatchTicks;
  m_rate.LastTick = m_run.RunTicks().TickCount();
  m_rate.CopySpeed = 0;
  pool.Items.push_back(std::move(copy));
  StartCopyHereOrThere(*raw->Worker, raw->Props, next.Here);
}

bool TCopiesInFlight::FinishCopiesInFlight(TDirCall& call, std::size_t keep) {
  while (m_pool && m_pool->Items.size() > keep)
    if (!FinishOldestCopy(call, -1)) return false;
  return true;
}

bool TCopiesInFlight::FinishOldestCopy(TDirCall& call, std::int64_t pendingSize) {
  TCopyPool& pool = *m_pool;
  std::unique_ptr<TPooledCopy> copy = std::move(pool.Items.front());
  pool.Items.pop_front();
  // The end's own lines are written at once: every line held before them belongs
  // after them.
  TLogHold* const hold = Log().Hold();
  Log().HoldLines(nullptr);
  pool.Waited = copy.get();
  m_rate.WatchdogCount = pool.WatchTicks - copy->LastReport;
  m_worker = std::move(copy->Worker);
  call.Copy = std::move(copy->Props);  // the copy is done with them
  const TRunCounters before = call.Counters;
  const std::uint32_t result = FinishOldestCopyAlone(call, before);
  // A worker given up after its time-out may run on with its encryption object.
  if ((result & kFeKindMask) == kFeTimeout) RetireEncryption(std::move(copy->Encryption));
  int r = HandleCopyResult(result, call);
  if (r == 2) {
    // A changed medium holds other files than the ones listed, and the copies behind
    // this one were writing to the medium that is gone: they start again.
    call.DestListed = false;
    RestartCopiesBehind();
  }
  while (r == 2) {
    StartFileCopy(call);
    r = HandleCopyResult(FinishFileCopy(call), call);
  }
  call.Copy.Valid = false;
  pool.Waited = nullptr;
  if (copy->Followed) AddCounterChange(copy->CountersAt, call.Counters, before);
  for (auto& later : pool.Items)
    if (later->Followed) AddCounterChange(later->CountersAt, call.Counters, before);
  if (copy->Encryption) pool.FreeEncryption.push_back(std::move(copy->Encryption));

  if (r == 1 || Ui().Stopped()) {
    DropCopiesAfter(call, *copy, r != 1, pendingSize);
    return r != 1;
  }
  Log().WriteHeld(copy->After);
  Log().HoldLines(hold == &copy->After ? nullptr : hold);
  return true;
}

std::uint32_t TCopiesInFlight::FinishOldestCopyAlone(TDirCall& call, const TRunCounters& before) {
  TCopyPool& pool = *m_pool;
  // Only copies under way behind this one, or old copies not yet let go, can take room
  // that this copy would have had.
  if (pool.Items.empty() && !TReplacedCopy::AnyUnreleased()) return FinishFileCopy(call);
  // The end's lines wait until it is known whether this end stands.
  TLogHold lines;
  Log().HoldLines(&lines);
  std::uint32_t result = FinishFileCopy(call);
  Log().HoldLines(nullptr);
  if (result != kCopyDestFull) {
    Log().WriteHeld(lines);
    return result;
  }
  // The copies behind this one may have taken the room it needed, where a run with
  // one worker makes it before them, and old copies replaced before it may not have
  // been let go yet (replaced_copy.h). It is made once more with none of them under
  // way and every old copy let go, and the copies behind it begin again after it.
  // Only then does a full destination stop the run.
  call.Counters = before;
  for (auto& later : pool.Items) {
    CancelCopy(m_run.Disk(), *later);
    later->Replaced.Release();
  }
  TReplacedCopy::WaitReleased();
  call.Copy.Short = false;  // its folders, if any were opened, are the walk's next file's
  StartFileCopy(call);
  result = FinishFileCopy(call);
  if (result != kCopyDestFull) RestartCopiesBehind();
  return result;
}

void TCopiesInFlight::RestartCopiesBehind() {
  for (auto& later : m_pool->Items) {
    CancelCopy(m_run.Disk(), *later);
    later->Worker = MakeCopyWorker(later->Props, later->Encryption.get());
    TPooledCopy* const raw = later.get();
    later->Worker->SetOnProgress(
        [this, raw](TFileAction a, qint64 n, bool s) { ShowPooledProgress(*raw, a, n, s); });
    later->Worker->Start();
  }
}

void TCopiesInFlight::DropCopiesAfter(TDirCall& call, TPooledCopy& stopped, bool countsNext,
                                      std::int64_t pendingSize) {
  TCopyPool& pool = *m_pool;
  for (auto& later : pool.Items)
    if (later->Worker && !later->Worker->Done()) {
      later->Worker->SetPaused(false);
      later->Worker->CancelThread();
    }
  for (auto& later : pool.Items) {
    if (later->Worker) later->Worker->WaitFor(kDropGraceMs);
    CancelCopy(m_run.Disk(), *later);
    if (later->Encryption) pool.FreeEncryption.push_back(std::move(later->Encryption));
  }
  pool.Items.clear();
  Log().HoldLines(nullptr);
  if (!stopped.Followed) return;
  // The counters as a run with one worker leaves them: it stops where the walk began
  // the next copy, and after a cancel (not after a full destination) still counts
  // the file whose copy it was about to begin.
  TRunCounters& c = call.Counters;
  c = stopped.CountersAt;
  if (!countsNext) return;
  if (pendingSize < 0) {
    ++c.TotalFiles;
    c.TotalBytes += stopped.NextSize;
  } else {
    c.TotalBytes += stopped.NextSize - pendingSize;
  }
}

void TCopiesInFlight::ShowPooledProgress(TPooledCopy& copy, TFileAction action, qint64 count,
                                         bool speedLimit) {
  // The step and the rate's measurement are the worker's own; the time the rate is
  // held against is the run's, so all workers share one budget.
  std::swap(m_rate.FSize, copy.StepSize);
  std::swap(m_rate.LastCount, copy.StepCount);
  const int watchdog = m_rate.WatchdogCount;
  ShowCopyProgress(action, count, speedLimit);
  std::swap(m_rate.FSize, copy.StepSize);
  std::swap(m_rate.LastCount, copy.StepCount);
  copy.LastReport = m_pool->WatchTicks;
  // Only the awaited copy's reports hold its time-out off.
  if (&copy != m_pool->Waited) m_rate.WatchdogCount = watchdog;
}
