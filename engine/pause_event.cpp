#include "engine/pause_event.h"

void TPauseEvent::Set() {
  {
    std::lock_guard lock(m_mutex);
    m_set = true;
  }
  m_changed.notify_all();
}

void TPauseEvent::Reset() {
  std::lock_guard lock(m_mutex);
  m_set = false;
}

void TPauseEvent::Wait() const {
  // Asked before every buffer of every copy, nearly always while not paused: no lock then.
  if (m_set.load(std::memory_order_acquire)) return;
  std::unique_lock lock(m_mutex);
  m_changed.wait(lock, [this] { return m_set.load(std::memory_order_relaxed); });
}
