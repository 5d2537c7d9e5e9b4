#pragma once
// What a job on a detached worker shares with its worker: the cancel flag and the folder
// the worker reads. The job cancels when it goes; the worker keeps the state alive and
// ends on its own (a worker stuck on a hung mount is left behind safely). Cancel and
// Status from any thread.
#include <QString>
#include <atomic>
#include <memory>
#include <mutex>

class TWorkerJob {
 public:
  struct TState {
    std::atomic<bool> cancelled{false};

    void SetStatus(const QString& text) {
      const std::lock_guard lock(mutex);
      status = text;
    }
    QString Status() const {
      const std::lock_guard lock(mutex);
      return status;
    }

   private:
    mutable std::mutex mutex;
    QString status;
  };

  TWorkerJob() : m_state(std::make_shared<TState>()) {}
  ~TWorkerJob() { Cancel(); }
  TWorkerJob(const TWorkerJob&) = delete;
  TWorkerJob& operator=(const TWorkerJob&) = delete;

  void Cancel() { m_state->cancelled = true; }
  // The folder being read.
  QString Status() const { return m_state->Status(); }

 protected:
  // For the worker to share.
  const std::shared_ptr<TState>& State() const { return m_state; }

 private:
  std::shared_ptr<TState> m_state;
};
