#include "engine/worker_thread.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

TWorkerThread::TWorkerThread(QThread::Priority priority)
    : m_thread(QThread::create([this] { Run(); })), m_priority(priority) {}

TWorkerThread::~TWorkerThread() { StopThread(); }

void TWorkerThread::StopThread() {
  if (m_thread && m_thread->isRunning()) ReleaseAndWait(-1);
}

void TWorkerThread::Start() { m_thread->start(m_priority); }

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
  m_done.store(true, std::memory_order_release);
  Q_EMIT Finished();
}

void TWorkerThread::DoProgress(TFileAction action, bool speedLimit, qint64 count) {
  if (!m_onProgress) return;
  std::unique_lock lock(m_reportMutex);
  if (m_released) return;
  m_report = TReport{action, count, speedLimit};
  m_reportPending = true;
  QMetaObject::invokeMethod(this, [this] { DeliverProgress(); }, Qt::QueuedConnection);
  m_reportDone.wait(lock, [this] { return !m_reportPending || m_released; });
}

void TWorkerThread::DeliverProgress() {
  TReport report;
  {
    std::lock_guard lock(m_reportMutex);
    if (!m_reportPending) return;
    report = m_report;
  }
  m_onProgress(report.action, report.count, report.speedLimit);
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
  return m_thread->wait(timeoutMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever)
                                      : QDeadlineTimer(timeoutMs));
}
