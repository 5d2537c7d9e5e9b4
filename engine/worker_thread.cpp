#include "engine/worker_thread.h"

#include <QEventLoop>
#include <QThreadPool>
#include <QTimer>

namespace {

// Threads for the jobs. Never destroyed: a job that hangs must not hold up the end
// of the program.
QThreadPool& Pool() {
  static QThreadPool* pool = [] {
    auto* p = new QThreadPool;
    p->setMaxThreadCount(1024);
    p->setExpiryTimeout(60000);
    return p;
  }();
  return *pool;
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
    // Setting a priority costs three system calls; a pool thread keeps the last one.
    QThread* thread = QThread::currentThread();
    if (thread->priority() != m_priority) thread->setPriority(m_priority);
    Run();
    Q_EMIT RunEnded();
    // The owner may free this object as soon as the lock is released.
    std::lock_guard lock(m_runMutex);
    m_running = false;
    m_runEnded.notify_all();
  });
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
