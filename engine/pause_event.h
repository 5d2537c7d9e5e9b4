#pragma once
// A manual-reset event: the pause switch of a worker. While it is reset, every
// Wait() blocks; Set() lets all waiters go on. It starts set (not paused).
// All members may be called from any thread.
#include <atomic>
#include <condition_variable>
#include <mutex>

class TPauseEvent final {
 public:
  TPauseEvent() = default;
  TPauseEvent(const TPauseEvent&) = delete;
  TPauseEvent& operator=(const TPauseEvent&) = delete;

  void Set();
  void Reset();
  // Returns at once when set, else when another thread calls Set().
  void Wait() const;

 private:
  mutable std::mutex m_mutex;
  mutable std::condition_variable m_changed;
  // Changed under m_mutex; read without it where a set event needs no wait.
  std::atomic<bool> m_set{true};
};
