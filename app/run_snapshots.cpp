/*
 * Wraps a TVssThread as the run's snapshot. The worker puts its status texts in a locked queue,
 * and WaitFor empties that queue on the waiting thread, so the callback is not called from the
 * worker. A run that gives up hands the snapshot to Abandon, which takes the thread out of the
 * wrapper.
 */
#include "app/run_snapshots.h"

#include <QStringList>
#include <mutex>

#include "winsched/vss_thread.h"

namespace {

class TThreadSnapshot final : public IRunSnapshot {
 public:
  TThreadSnapshot(const QString& drive, const QString& logFile, bool writeLog,
                  std::function<void(const QString&)> status)
      : m_thread(CreateVssThread(drive, true)), m_status(std::move(status)) {
    m_thread->SetLogFileName(logFile);
    m_thread->SetWriteLog(writeLog);
    // Captures the shared queue and not this: an abandoned worker can outlive the wrapper.
    m_thread->SetOnStatusMessage([queue = m_queue](const QString& text) {
      std::lock_guard<std::mutex> lock(queue->Mutex);
      queue->Texts << text;
    });
  }
  void WriteLineToLog(const QString& line) override { m_thread->WriteLineToLog(line); }
  void Start() override { m_thread->Start(); }
  bool WaitFor(int ms) override {
    const bool done = m_thread->WaitFor(ms);
    // Delivered after the wait, so texts queued before the worker ended still arrive with the call
    // that returns true.
    Deliver();
    return done;
  }
  bool Success() const override { return m_thread->Success(); }
  QString SnapshotPath() const override { return m_thread->ShadowDeviceName(); }
  QString ErrorText() const override { return m_thread->ErrorText(); }
  bool OnVolume(const QString& path) override { return m_thread->OnVolume(path); }
  void SaveDocument(const QString& fileName) override {
    m_thread->SaveBackupComponentsDocument(fileName);
  }
  void Release() override { m_thread->DeleteShadowCopy(); }
  // Leaves m_thread null; the other methods use it unchecked and must not be called afterwards.
  std::unique_ptr<TVssThread> TakeThread() { return std::move(m_thread); }

 private:
  // Texts of the worker waiting for the run's thread; shared, since an abandoned
  // worker may still add to it.
  struct TQueue {
    std::mutex Mutex;
    QStringList Texts;
  };
  void Deliver() {
    QStringList texts;
    {
      std::lock_guard<std::mutex> lock(m_queue->Mutex);
      // The swap keeps the lock short: the callbacks run without it, so a slow one does not hold
      // up the worker.
      texts.swap(m_queue->Texts);
    }
    if (m_status)
      for (const QString& text : texts) m_status(text);
  }

  std::shared_ptr<TQueue> m_queue = std::make_shared<TQueue>();
  std::unique_ptr<TVssThread> m_thread;
  std::function<void(const QString&)> m_status;
};

}  // namespace

QString TRunSnapshots::DriveOf(const QString& path) { return SnapshotVolumeRoot(path); }

std::unique_ptr<IRunSnapshot> TRunSnapshots::Create(const QString& drive, const QString& logFile,
                                                    bool writeLog,
                                                    std::function<void(const QString&)> status) {
  return std::make_unique<TThreadSnapshot>(drive, logFile, writeLog, std::move(status));
}

void TRunSnapshots::Abandon(std::unique_ptr<IRunSnapshot> snapshot) {
  // The emptied wrapper is destroyed on return, while the thread lives on with
  // TVssThread::Abandon. A snapshot of another class is simply destroyed.
  if (auto* own = dynamic_cast<TThreadSnapshot*>(snapshot.get()))
    TVssThread::Abandon(own->TakeThread());
}
