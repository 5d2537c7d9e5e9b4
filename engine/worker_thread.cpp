#include "engine/worker_thread.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <deque>
#include <functional>
#include <map>

#include "engine/job_wakes.h"

namespace {

using Clock = std::chrono::steady_clock;

// How long the owner watches for a job that has marked itself done to let go of its
// object: only a few instructions are left of it, far less than a wake-up.
constexpr std::chrono::microseconds kEndWatch{50};

// How long the end of the program waits for detached jobs before it parks them.
constexpr std::chrono::milliseconds kDetachedEndWait{1000};

void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

// Watching pays only while the other side runs on another processor: with a single one
// the watcher would only keep it from running.
bool WatchingPays() {
  static const bool pays = QThread::idealThreadCount() > 1;
  return pays;
}

// Watches for ready() until it is true, for at most `limit` and not past `until`;
// answers ready().
template <class Ready>
bool Watch(const Ready& ready, std::chrono::microseconds limit,
           Clock::time_point until = Clock::time_point::max()) {
  if (ready()) return true;
  if (!WatchingPays()) return false;
  const Clock::time_point end = std::min(Clock::now() + limit, until);
  do {
    for (int i = 0; i < 8; ++i) {
      CpuRelax();
      if (ready()) return true;
    }
  } while (Clock::now() < end);
  return ready();
}

// Threads for the jobs. Never destroyed: a job that hangs must not hold up the end
// of the program. Its threads never end either (there are as many as jobs ever ran at
// once): a thread that ends runs the clean-up of its per-thread state (such as its
// archive-store connections), and one that ended while the program ended would run it
// on objects the program's end frees.
//
// An idle thread sleeps until it is woken for a job: it cannot know that one will come.
// How many are woken: engine/job_wakes.h. Short jobs (StartShort) are handed over in
// batches that one thread runs one after the other, so that a run of tiny files does
// not pay a wake-up per file; an owner about to wait for a job calls Flush(true).
class TJobPool final {
 public:
  // isShort: the job is known to take less than a wake-up of a thread.
  void Start(std::function<void()> job, bool isShort);
  // Wakes threads for the queued jobs, short ones by batches begun; ownerWaits: for an
  // owner about to wait for one of them.
  void Flush(bool ownerWaits);

 private:
  struct TJob {
    std::function<void()> run;
    bool isShort = false;
  };
  void Serve();
  // Under m_mutex: wakes idle threads (and makes new ones) until `threads` wake-ups
  // are on their way.
  void WakeLocked(std::size_t threads);

  // At most so many threads run; further jobs wait for one of them.
  static constexpr int kMaxThreads = 1024;

  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::deque<TJob> m_jobs;
  int m_threads = 0;
  int m_idle = 0;                 // threads waiting for a wake-up
  std::size_t m_woken = 0;        // wake-ups given and not yet taken
  std::size_t m_shortQueued = 0;  // short jobs among m_jobs
  std::size_t m_shortRuns = 0;    // threads running a short job: they take the next soon
};

void TJobPool::Start(std::function<void()> job, bool isShort) {
  std::lock_guard lock(m_mutex);
  m_jobs.push_back(TJob{std::move(job), isShort});
  if (isShort) ++m_shortQueued;
  WakeLocked(WakeUpsWanted(m_jobs.size(), m_shortQueued, m_shortRuns, false));
}

void TJobPool::Flush(bool ownerWaits) {
  std::lock_guard lock(m_mutex);
  // An owner about to wait counts on no thread that runs short jobs now: one of them
  // may be held by a paused job, or by one whose disk stalls after all.
  WakeLocked(WakeUpsWanted(m_jobs.size(), m_shortQueued, ownerWaits ? 0 : m_shortRuns, true));
}

void TJobPool::WakeLocked(std::size_t threads) {
  for (; m_woken < threads; ++m_woken) {
    if (static_cast<std::size_t>(m_idle) > m_woken) {
      m_wake.notify_one();
    } else if (m_threads < kMaxThreads) {
      ++m_threads;
      ++m_idle;  // it begins by waiting, and takes this wake-up
      QThread::create([this] { Serve(); })->start();
    } else {
      return;
    }
  }
}

void TJobPool::Serve() {
  std::unique_lock lock(m_mutex);
  for (;;) {
    m_wake.wait(lock, [this] { return m_woken > 0; });
    --m_woken;
    --m_idle;
    while (!m_jobs.empty()) {
      TJob job = std::move(m_jobs.front());
      m_jobs.pop_front();
      if (job.isShort) {
        --m_shortQueued;
        ++m_shortRuns;
      }
      lock.unlock();
      job.run();
      lock.lock();
      if (job.isShort) --m_shortRuns;
    }
    ++m_idle;
  }
}

TJobPool& Pool() {
  static auto* pool = new TJobPool;
  return *pool;
}

// The jobs of detached workers that have not ended, by detach id, with their thread
// (none while the job has not started). Never destroyed, like the pool.
struct TDetachedJobs {
  std::mutex mutex;
  std::condition_variable ended;
  std::map<std::uint64_t, std::optional<TThreadHandle>> jobs;
  std::uint64_t nextId = 1;
  bool closed = false;  // the program ends: no detached job runs on
};

TDetachedJobs& DetachedJobs() {
  static auto* jobs = new TDetachedJobs;
  return *jobs;
}

// Run once at the end of the program (the first of the application's post routines
// and the exit handlers to come), before the objects a job may use are freed.
void CloseDetachedJobs() {
  TDetachedJobs& d = DetachedJobs();
  std::unique_lock lock(d.mutex);
  if (d.closed) return;
  // They were cancelled and their files let go: one that can still end does so soon.
  d.ended.wait_for(lock, kDetachedEndWait, [&d] { return d.jobs.empty(); });
  d.closed = true;
  for (const auto& [id, thread] : d.jobs)
    if (thread) ParkThread(*thread);  // a job not yet started parks itself at its end
}

void WatchProgramEnd() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (QCoreApplication::instance()) qAddPostRoutine(CloseDetachedJobs);
    std::atexit(CloseDetachedJobs);
  });
}

}  // namespace

TWorkerThread::TWorkerThread(QThread::Priority priority) : m_priority(priority) {}

TWorkerThread::~TWorkerThread() { StopThread(); }

void TWorkerThread::StopThread() {
  {
    std::lock_guard lock(m_runMutex);
    if (!m_running) return;
  }
  ReleaseAndWait(-1);
}

bool TWorkerThread::EndJobForReuse() {
  if (!Done() || m_released.load(std::memory_order_acquire)) return false;
  if (m_started) {
    // Done, and only the last few steps of its thread are left.
    WaitForRunEnd(std::nullopt);
    // A delivery the job posted would hand its reports to an owner that is done with
    // the job (and may have freed what its callback reports to), or the next job's
    // reports before their time.
    QCoreApplication::removePostedEvents(this, QEvent::MetaCall);
    m_started = false;
    m_thread = {};
  }
  m_onProgress = {};
  m_reports.clear();
  m_deliveryPosted = false;
  return true;
}

bool TWorkerThread::RenewJob(QThread::Priority priority) {
  if (!EndJobForReuse()) return false;
  m_priority = priority;
  m_done.store(false, std::memory_order_release);
  if (m_paused) {
    m_paused = false;
    m_event.Set();
  }
  m_reportsMade.store(0, std::memory_order_relaxed);
  m_reportsRun.store(0, std::memory_order_relaxed);
  m_throttled = true;
  m_inPlace = false;
  m_short = false;
  return true;
}

void TWorkerThread::Start() { StartJob(false); }

void TWorkerThread::StartShort() { StartJob(true); }

void TWorkerThread::HandOverShortJobs() { Pool().Flush(false); }

void TWorkerThread::StartJob(bool isShort) {
  m_short = isShort;
  {
    std::lock_guard lock(m_runMutex);
    m_running = true;
  }
  Pool().Start([this] { RunJob(); }, isShort);
}

bool TWorkerThread::RunHere() {
  if (m_paused) {
    Start();  // only the owner's event loop can resume it
    return false;
  }
  m_inPlace = true;
  Run();
  m_inPlace = false;
  return true;
}

void TWorkerThread::RunJob() {
  bool detached;
  {
    std::lock_guard lock(m_runMutex);
    m_started = true;
    m_thread = CurrentThreadHandle();
    detached = m_detachId != 0;
  }
  // A worker detached before its job began has nobody left to read its results.
  if (!detached) {
    // Setting a priority costs three system calls; a pool thread keeps the last one.
    QThread* thread = QThread::currentThread();
    if (thread->priority() != m_priority) thread->setPriority(m_priority);
    Run();
  }
  EndRun();
}

void TWorkerThread::EndRun() {
  std::uint64_t detachId;
  {
    // The owner may free this object as soon as the lock is released, unless it was
    // detached.
    std::lock_guard lock(m_runMutex);
    m_running = false;
    m_runEnded.notify_all();
    detachId = m_detachId;
  }
  if (detachId == 0) return;
  TDetachedJobs& d = DetachedJobs();
  bool closed;
  {
    std::lock_guard lock(d.mutex);
    closed = d.closed;
  }
  if (closed) ParkThread(CurrentThreadHandle());  // too late: the program is ending
  delete this;
  // Only now, so that the end of the program does not go on while this job still frees.
  std::lock_guard lock(d.mutex);
  d.jobs.erase(detachId);
  d.ended.notify_all();
}

void TWorkerThread::Detach(std::unique_ptr<TWorkerThread> worker) {
  if (!worker) return;
  // Queued reports and signals for it are dropped from here on.
  worker->moveToThread(nullptr);
  WatchProgramEnd();
  {
    std::lock_guard lock(worker->m_runMutex);
    if (worker->m_running) {
      TDetachedJobs& d = DetachedJobs();
      std::lock_guard jobsLock(d.mutex);
      worker->m_detachId = d.nextId++;
      d.jobs.emplace(worker->m_detachId,
                     worker->m_started ? std::optional(worker->m_thread) : std::nullopt);
      worker.release();
    }
  }
  worker.reset();  // the job ended meanwhile
}

bool TWorkerThread::WaitFor(int timeoutMs) {
  // A short job may still be queued behind others: from now on it has a thread.
  if (!Done()) Pool().Flush(true);
  const Clock::time_point deadline = timeoutMs < 0
                                         ? Clock::time_point::max()
                                         : Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (bool loopRan = false;;) {
    if (Done() || ReportWaiting()) {
      // Read first: the reports made up to the end all run before the answer.
      const bool done = Done();
      DeliverProgress();
      if (done) return true;
      continue;
    }
    if (loopRan && Clock::now() >= deadline) return false;
    // Asleep with the event loop running, until a report has run, the job ends or the
    // time is up.
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(this, &TWorkerThread::Finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    m_ownerLoop = &loop;
    // Checked after connecting: a job that ends from here on quits the loop.
    if (!Done() && !ReportWaiting()) {
      if (deadline != Clock::time_point::max()) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        timer.start(static_cast<int>(std::max<std::int64_t>(left.count(), 0)));
      }
      loop.exec();
    }
    m_ownerLoop = nullptr;
    loopRan = true;
  }
}

void TWorkerThread::SetPaused(bool paused) {
  if (paused == m_paused || Done()) return;
  m_paused = paused;
  if (paused)
    m_event.Reset();
  else
    m_event.Set();
}

void TWorkerThread::MarkDone() {
  {
    std::lock_guard lock(m_reportMutex);
    // The reports not yet run travel with the end: posted first, so that an owner that
    // sees the end finds them among its events.
    if (!m_reports.isEmpty() && !m_released && !Unposted()) PostDeliveryLocked();
    m_done.store(true, std::memory_order_release);
  }
  // A job run on the owner's thread ends before the owner could wait for it: nobody
  // listens, and a tiny file would pay for the signal's delivery machinery.
  if (!m_inPlace) Q_EMIT Finished();
}

void TWorkerThread::DoProgress(TFileAction action, bool speedLimit, qint64 count) {
  if (!m_onProgress) return;
  if (m_inPlace) {
    m_onProgress(action, count, speedLimit);  // on the owner's thread already
    return;
  }
  std::uint64_t ticket;
  {
    std::lock_guard lock(m_reportMutex);
    if (m_released) return;
    m_reports.append(TReport{action, count, speedLimit});
    // A report the owner may not throttle travels with the next one it may, or with
    // the end of the job: one hand-over instead of two.
    if (!speedLimit || Unposted()) return;
    PostDeliveryLocked();
    if (!m_throttled) return;
    ticket = m_reportsMade.load(std::memory_order_relaxed) + 1;
    m_reportsMade.store(ticket, std::memory_order_release);
  }
  std::unique_lock lock(m_reportMutex);
  m_reportDone.wait(lock, [this, ticket] {
    return m_reportsRun.load(std::memory_order_acquire) >= ticket ||
           m_released.load(std::memory_order_acquire);
  });
}

void TWorkerThread::PostDeliveryLocked() {
  if (m_deliveryPosted) return;  // that delivery takes these reports too
  m_deliveryPosted = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (DeliverProgress() && m_ownerLoop) m_ownerLoop->quit();
      },
      Qt::QueuedConnection);
}

bool TWorkerThread::DeliverProgress() {
  QList<TReport> reports;
  std::uint64_t made;
  {
    std::lock_guard lock(m_reportMutex);
    reports.swap(m_reports);
    made = m_reportsMade.load(std::memory_order_relaxed);
    m_deliveryPosted = false;  // reports made from here on need a delivery of their own
  }
  // Empty when another delivery took them; the reports it runs are acknowledged by it.
  if (reports.isEmpty()) return false;
  for (const TReport& r : std::as_const(reports)) m_onProgress(r.action, r.count, r.speedLimit);
  if (made > m_reportsRun.load(std::memory_order_relaxed)) {
    {
      std::lock_guard lock(m_reportMutex);
      m_reportsRun.store(made, std::memory_order_release);
    }
    m_reportDone.notify_all();
  }
  return true;
}

bool TWorkerThread::ReleaseAndWait(int timeoutMs) {
  Pool().Flush(true);
  {
    std::lock_guard lock(m_reportMutex);
    m_released = true;
  }
  m_reportDone.notify_all();
  m_event.Set();
  return WaitForRunEnd(timeoutMs < 0
                           ? std::nullopt
                           : std::optional(Clock::now() + std::chrono::milliseconds(timeoutMs)));
}

bool TWorkerThread::WaitForRunEnd(std::optional<Clock::time_point> deadline) {
  const auto ended = [this] { return !m_running.load(std::memory_order_acquire); };
  Watch(ended, kEndWatch, deadline.value_or(Clock::time_point::max()));
  // Taken in any case: the job has let go of this object only once it released the lock.
  std::unique_lock lock(m_runMutex);
  if (!deadline) {
    m_runEnded.wait(lock, ended);
    return true;
  }
  return m_runEnded.wait_until(lock, *deadline, ended);
}
