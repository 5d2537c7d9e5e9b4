#pragma once
// A scan that fills a file transfer list on a worker thread while the list is shown as
// it grows. The worker changes the list only while it holds Lock(), and after each
// folder it has listed whole it calls Publish(): the lines up to there are complete and
// may be shown. The UI thread reads the list under the same lock while the scan runs,
// takes the published lines in batches, and may ask the scan to stop; once Finished()
// answers true the list belongs to the UI thread alone again.
//
// Start, Stop, Wait, Published and Finished: UI thread. Lock, StopRequested, Publish:
// the scan (any thread). The feed joins its worker before it goes.
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

#include "tools/file_transfer_list.h"

// Holds lock while it lives; nothing when lock is null (a list nobody else touches).
inline std::unique_lock<std::mutex> GuardOf(std::mutex* lock) {
  return lock ? std::unique_lock<std::mutex>(*lock) : std::unique_lock<std::mutex>();
}

class TListScanFeed final {
 public:
  // The scan: fills the feed's list as described above and returns when it is done or
  // StopRequested answers true. It must not throw.
  using TScan = std::function<void(TListScanFeed& feed)>;

  // list must outlive the feed.
  explicit TListScanFeed(TFileTransferList& list);
  ~TListScanFeed();
  TListScanFeed(const TListScanFeed&) = delete;
  TListScanFeed& operator=(const TListScanFeed&) = delete;

  // Runs scan on a worker thread; RunHere runs it on the calling thread to its end.
  void Start(TScan scan);
  void RunHere(const TScan& scan);
  // Asks the scan to stop at its next entry; Wait returns once it has ended.
  void Stop();
  void Wait();

  std::mutex& Lock() { return m_lock; }
  bool StopRequested() const { return m_stop.load(std::memory_order_relaxed); }
  // Marks every line listed so far as complete; takes the lock.
  void Publish();

  // The number of complete lines, and whether the scan has ended (all lines published).
  int Published() const { return m_published.load(std::memory_order_acquire); }
  bool Finished() const { return m_finished.load(std::memory_order_acquire); }

 private:
  void Finish();

  TFileTransferList& m_list;
  std::mutex m_lock;
  std::atomic<bool> m_stop{false};
  std::atomic<bool> m_finished{false};
  std::atomic<int> m_published{0};
  std::thread m_worker;
};
