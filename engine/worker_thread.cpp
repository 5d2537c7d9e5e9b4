#include "engine/worker_thread.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThreadPool>
#include <QTimer>

#include <chrono>
#include <cstdlib>
#include <map>
#include <optional>

namespace {

// How long the end of the program waits for detached jobs before it parks them.
constexpr std::chrono::milliseconds kDetachedEndWait{1000};

// Threads for the jobs. Never destroyed: a job that hangs must not hold up the end
// of the program. Its threads never end either (there are as many as jobs ever ran at
// once): a thread that ends runs the clean-up of its per-thread state (such as its
// archive-store connections), and one that ended while the program ended would run it
// on objects the program's end frees.
QThreadPool& Pool() {
  static QThreadPool* pool = [] {
    auto* p = new QThreadPool;
    p->setMaxThreadCount(1024);
    p->setExpiryTimeout(-1);
    return p;
  }();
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
  std::unique_lock lock(m_runMutex);
  if (!m_running) return;
  lock.unlock();
  ReleaseAndWait(-1);
}

void TWorkerThread::Start() {
  {
    std::lock_guard lock(m_runMutex);
    m_running = true;
  }
  Pool().start([this] {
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
  });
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
      d.jobs.emplace(worker->m_detachId, worker->m_started ? std::optional(worker->m_thread)
                                                           : std::nullopt);
      worker.release();
    }
  }
  worker.reset();  // the job ended meanwhile
}

bool TWorkerThread::WaitFor(int timeoutMs) {
  if (Done()) return true;
  QEventLoop loop;
  QTimer timer;
  timer.setSingleShot(true);
  connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
  connect(this, &TWorkerThread::Finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
  // Checked after connecting: a job that ends from here on quits the loop.
  if (Done()) return true;
  timer.start(timeoutMs);
  loop.exec();
  return Done();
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
    if (!m_reports.isEmpty())
      QMetaObject::invokeMethod(this, [this] { DeliverProgress(); }, Qt::QueuedConnection);
  }
  m_done.store(true, std::memory_order_release);
  Q_EMIT Finished();
}

void TWorkerThread::DoProgress(TFileAction action, bool speedLimit, qint64 count) {
  if (!m_onProgress) return;
  std::unique_lock lock(m_reportMutex);
  if (m_released) return;
  m_reports.append(TReport{action, count, speedLimit});
  // A report the owner may not throttle travels with the next one it may, or with
  // the end of the job: one hand-over instead of two.
  if (!speedLimit) return;
  m_reportPending = true;
  QMetaObject::invokeMethod(this, [this] { DeliverProgress(); }, Qt::QueuedConnection);
  m_reportDone.wait(lock, [this] { return !m_reportPending || m_released; });
}

void TWorkerThread::DeliverProgress() {
  QList<TReport> reports;
  {
    std::lock_guard lock(m_reportMutex);
    reports.swap(m_reports);
  }
  for (const TReport& r : std::as_const(reports)) m_onProgress(r.action, r.count, r.speedLimit);
  {
    std::lock_guard lock(m_reportMutex);
    m_reportPending = false;
  }
  m_reportDone.notify_all();
}

bool TWorkerThread::ReleaseAndWait(int timeoutMs) {
  {
    std::lock_guard lock(m_reportMutex);
    m_released = true;
  }
  m_reportDone.notify_all();
  m_event.Set();
  std::unique_lock lock(m_runMutex);
  const auto ended = [this] { return !m_running; };
  if (timeoutMs < 0) {
    m_runEnded.wait(lock, ended);
    return true;
  }
  return m_runEnded.wait_for(lock, std::chrono::milliseconds(timeoutMs), ended);
}
