#pragma once
// Work on a list done ahead on a helper thread: work(0), work(1), ... work(count-1)
// run there in this order while the caller's thread takes the results in the same
// order and does the rest of each step (log lines, counts, progress). For a long list
// whose steps are half system calls, the two halves then go on at once.
//
// The helper never runs more than `window` indexes beyond the last index taken, so
// that Stop leaves at most that much work done but not yet taken; Stop tells how far
// the helper came, and every index below that has its result. work must touch only
// what no other thread changes meanwhile. The object belongs to the thread that made
// it; the destructor stops the helper and waits for it.
#include <algorithm>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

template <typename R>
class TWorkAhead final {
 public:
  // Starts the helper at once. count >= 0, window >= 1.
  TWorkAhead(int count, int window, std::function<R(int)> work)
      : m_count(count),
        m_window(std::max(window, 1)),
        m_work(std::move(work)),
        m_results(size_t(std::max(count, 0))) {
    m_thread = std::thread([this] { Run(); });
  }
  ~TWorkAhead() { Stop(); }
  TWorkAhead(const TWorkAhead&) = delete;
  TWorkAhead& operator=(const TWorkAhead&) = delete;

  // The result of work(index), once done, moved out: each index is taken once, in
  // increasing order (0 <= index < count, and below what Stop told after Stop).
  // Taking one lets the helper run on up to `window` beyond it.
  R Take(int index) {
    std::unique_lock lock(m_mutex);
    if (m_taken < index + 1) {
      m_taken = index + 1;
      m_room.notify_one();
    }
    if (m_done <= index) {
      // Waking for each result would cost a switch each: the caller waits for a few
      // (never more than the window lets the helper do).
      m_wanted = std::min(index + std::min(kChunk, m_window), m_count);
      m_progress.wait(lock, [&] { return m_done >= m_wanted; });
      m_wanted = 0;
    }
    return std::move(m_results[size_t(index)]);
  }

  // Lets the helper start no further work, waits for it to end and returns how many
  // indexes were done.
  int Stop() {
    {
      const std::lock_guard lock(m_mutex);
      m_stopping = true;
      m_room.notify_one();
    }
    if (m_thread.joinable()) m_thread.join();
    return m_done;
  }

 private:
  static constexpr int kChunk = 16;

  void Run() {
    std::unique_lock lock(m_mutex);
    for (int i = 0; i < m_count; ++i) {
      m_room.wait(lock, [&] { return m_stopping || i < m_taken + m_window; });
      if (m_stopping) return;
      lock.unlock();
      R result = m_work(i);
      lock.lock();
      m_results[size_t(i)] = std::move(result);
      m_done = i + 1;
      if (m_wanted > 0 && m_done >= m_wanted) m_progress.notify_one();
    }
  }

  const int m_count;
  const int m_window;
  std::function<R(int)> m_work;
  std::vector<R> m_results;
  std::mutex m_mutex;
  std::condition_variable m_room;      // the caller took an index, or stops
  std::condition_variable m_progress;  // the helper reached the count the caller waits for
  int m_taken = 0;                     // indexes the caller has taken (or is waiting for)
  int m_done = 0;                      // indexes whose results are in
  int m_wanted = 0;                    // the done count the waiting caller waits for; 0: none waits
  bool m_stopping = false;
  std::thread m_thread;
};
