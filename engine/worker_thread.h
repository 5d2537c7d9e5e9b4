#pragma once
// The thread machinery every copy worker shares.
//
// A worker is created on its owner's thread (the UI thread), configured, started and
// then waited for with WaitFor(), which runs the owner's event loop meanwhile. Its
// progress reports run on the owner's thread while the worker waits: the owner's
// display needs no lock, and an owner that takes its time in the callback (to limit
// the transfer rate) slows the worker directly. The owner must therefore let its
// event loop run or wait in WaitFor() while a worker works.
//
// No wait of the hand-over spins for work that may not come: the owner sleeps with its
// event loop running, the worker sleeps until its report has run, and an idle pool
// thread sleeps until the next job. Work known to be too short to pay for a hand-over
// (a file that fits one buffer, on a disk whose reads cannot stall) is run on the
// owner's own thread instead (RunHere()), or handed over in batches (StartShort()).
//
// Jobs run on a pool of threads that outlive them (they last as long as the program),
// so that a run of many small files does not pay for a new thread (and its per-thread
// resources) per file.
//
// Pausing resets the worker's event; the worker waits on it before every buffer, so a
// paused worker stops before its next buffer and does not finish until it is resumed.
//
// An owner that limits the transfer rate (SetThrottled(true), the default) holds the
// worker in each report it may throttle. One that never does lets the worker go on:
// those reports are handed over without a wait, and the worker only asks the owner's
// event loop to run them when it has not been asked already.
//
// Reports that the owner may not throttle (speed-limit flag false, such as the start
// of a step) do not make the worker wait: they reach the owner, in order, with the
// next report it may throttle or with the end of the job (before WaitFor() answers
// true).
//
// A worker whose job hangs can be detached: the job then owns it and frees it on its
// own thread when it ends. When the program ends, detached jobs get a short time to
// end; one that still hangs is parked (platform/thread_park.h), so that it never runs
// on while the program's objects are being freed.
//
// Every member is called on the owner's thread unless it says otherwise; results are
// read once Done() is true.
#include <QList>
#include <QObject>
#include <QThread>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "engine/file_action.h"
#include "engine/pause_event.h"
#include "platform/thread_park.h"

class QEventLoop;

class TWorkerThread : public QObject {
  Q_OBJECT

 public:
  ~TWorkerThread() override;
  TWorkerThread(const TWorkerThread&) = delete;
  TWorkerThread& operator=(const TWorkerThread&) = delete;

  // Starts the job on a thread of its own.
  void Start();
  // Starts a job known to take less than the wake-up of a thread (a file that fits one
  // buffer, on a disk whose reads cannot stall): it is queued with others like it, which
  // one thread runs one after the other, and gets a thread of its own at the latest
  // when the owner waits for it (WaitFor, or the end of the worker). Reports the owner
  // does not throttle are not handed over while it runs: they reach the owner when it
  // waits for the job (a report of a job that is over costs the owner more than it
  // shows).
  void StartShort();
  // Wakes a thread for every batch begun of the short jobs that are queued: for an
  // owner that goes on with other work while they should run.
  static void HandOverShortJobs();
  // Runs the whole job on the calling (owner's) thread, its reports going straight to
  // the callback; Done() is true when it answers. For a job known to take less than a
  // hand-over: nothing can pause, cancel or time it out while it runs, since the
  // owner's event loop does not. A paused worker is started on its thread instead:
  // answers false then.
  bool RunHere();
  // True once the job has ended and its results are stored. Any thread.
  bool Done() const { return m_done.load(std::memory_order_acquire); }
  // Waits until the job is done or timeoutMs milliseconds have passed, running the
  // progress reports and the owner's event loop meanwhile (the loop at least once);
  // answers Done(). Reports made before the end have run when it answers true.
  bool WaitFor(int timeoutMs);

  bool Paused() const { return m_paused; }
  // Resets (true) or sets (false) the pause event; nothing when the value does not
  // change or the job is done.
  void SetPaused(bool paused);

  // Whether the owner may hold a report up (true, the default) so that the worker
  // waits for each report it may throttle; false lets the worker go on. Set it before
  // Start().
  void SetThrottled(bool throttled) { m_throttled = throttled; }

  // The progress callback, run on the owner's thread; empty: no reports. Set it
  // before Start().
  virtual void SetOnProgress(TFileProgressEvent onProgress) {
    m_onProgress = std::move(onProgress);
  }

 Q_SIGNALS:
  // Emitted from the worker's thread when the job is done; not for a job run here.
  void Finished();

 protected:
  explicit TWorkerThread(QThread::Priority priority);

  // The job, on the worker's thread; it ends with MarkDone().
  virtual void Run() = 0;
  // Worker thread: stores that the job is done and tells the owner.
  void MarkDone();
  // Worker thread: waits while the worker is paused.
  void WaitIfPaused() const { m_event.Wait(); }
  // Worker thread: hands a report to the owner's callback and, when speedLimit is set,
  // waits until it has run (or the owner let go of the worker). Nothing without a
  // callback.
  void DoProgress(TFileAction action, bool speedLimit, qint64 count);

  // Owner thread: lets the worker run to its end without the owner (releases pause
  // and a pending report) and waits for its thread to let go of it, at most timeoutMs
  // (< 0: no limit). True when it did.
  bool ReleaseAndWait(int timeoutMs);
  // Owner thread: gives the worker to its job, which frees it when it ends; freed here
  // when the job has ended already. Call ReleaseAndWait() first. No queued call reaches
  // the worker afterwards, and no signal of it reaches the owner's event loop.
  static void Detach(std::unique_ptr<TWorkerThread> worker);
  // Owner thread, from the most derived destructor: the job must not outlive the
  // members it uses.
  void StopThread();
  // Owner thread, for a worker whose job is done and that is kept for another instead
  // of being freed: waits for the job's thread to let go of it, and drops the callback
  // with what it would still have been handed (reports not delivered, a delivery
  // posted), as freeing the worker would. False, changing nothing, when the job is not
  // done or the worker was let go (ReleaseAndWait).
  bool EndJobForReuse();
  // Owner thread: readies a worker whose job is done for another, as a new worker is
  // (not done, not paused, no reports, no callback, throttled) at priority, after
  // EndJobForReuse(); false, changing nothing, when that is false.
  bool RenewJob(QThread::Priority priority);

  TPauseEvent m_event;

 private:
  // Owner thread: runs the reports made so far and lets the worker go on; false when
  // there were none.
  bool DeliverProgress();
  // Worker thread: has the owner's event loop run the reports, unless it has been
  // asked already. Under m_reportMutex.
  void PostDeliveryLocked();
  bool ReportWaiting() const {
    return m_reportsMade.load(std::memory_order_acquire) >
           m_reportsRun.load(std::memory_order_acquire);
  }
  void StartJob(bool isShort);
  // The job on its pool thread.
  void RunJob();
  // The end of the job, on its thread: tells the owner, or frees a detached worker.
  void EndRun();
  // Owner thread: waits until the job has let go of this object, at most until
  // deadline; true when it has.
  bool WaitForRunEnd(std::optional<std::chrono::steady_clock::time_point> deadline);

  struct TReport {
    TFileAction action = TFileAction::acNone;
    qint64 count = 0;
    bool speedLimit = false;
  };

  QThread::Priority m_priority;
  std::mutex m_runMutex;
  std::condition_variable m_runEnded;
  std::atomic<bool> m_running{false};  // changed under m_runMutex
  bool m_started = false;              // the job runs on m_thread
  TThreadHandle m_thread{};
  std::uint64_t m_detachId = 0;  // 0: not detached
  std::atomic<bool> m_done{false};
  bool m_paused = false;
  TFileProgressEvent m_onProgress;

  std::mutex m_reportMutex;
  std::condition_variable m_reportDone;
  QList<TReport> m_reports;  // made, not yet delivered
  // Reports the worker waits for, made and run; changed under m_reportMutex.
  std::atomic<std::uint64_t> m_reportsMade{0};
  std::atomic<std::uint64_t> m_reportsRun{0};
  std::atomic<bool> m_released{false};  // the owner no longer takes reports
  bool m_deliveryPosted = false;        // a delivery is on its way; under m_reportMutex
  bool m_throttled = true;              // set before the job runs
  bool m_inPlace = false;               // the job runs on the owner's thread (RunHere)
  bool m_short = false;                 // started by StartShort(); set before the job runs
  // Reports of the job wait for the owner to come for them (StartShort()).
  bool Unposted() const { return m_short && !m_throttled; }

  // Owner thread only.
  QEventLoop* m_ownerLoop = nullptr;  // the loop WaitFor() runs while it sleeps
};
