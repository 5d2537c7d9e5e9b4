#include "engine/deflate_pool.h"

#include <QThread>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace {

constexpr int kDefaultLimit = 8;
constexpr int kMaxThreads = 64;

std::atomic<int> g_threads{0};  // 0: the default

// Threads are added as the count asks for them and never leave; a job starts only
// while fewer than the count in force run.
class TDeflatePool final {
 public:
  void Run(std::function<void()> job) {
    std::unique_lock lock(m_mutex);
    m_jobs.push_back(std::move(job));
    const int wanted = DeflateThreads();
    // A thread for every job that no idle thread will take, up to the count.
    if (std::cmp_greater(m_jobs.size(), m_idle) && m_threads < wanted) {
      ++m_threads;
      std::thread([this] { Work(); }).detach();
    }
    m_wake.notify_all();
  }

 private:
  void Work() {
    std::unique_lock lock(m_mutex);
    for (;;) {
      ++m_idle;
      m_wake.wait(lock, [this] { return !m_jobs.empty() && m_running < DeflateThreads(); });
      --m_idle;
      std::function<void()> job = std::move(m_jobs.front());
      m_jobs.pop_front();
      ++m_running;
      lock.unlock();
      job();
      job = nullptr;
      lock.lock();
      --m_running;
      // A job ended: one that waited for a free place may start.
      m_wake.notify_all();
    }
  }

  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::deque<std::function<void()>> m_jobs;
  int m_threads = 0;
  int m_idle = 0;
  int m_running = 0;
};

// Never freed: its threads wait on it until the program ends.
TDeflatePool& Pool() {
  static auto* pool = new TDeflatePool;
  return *pool;
}

}  // namespace

int DefaultDeflateThreads() {
  // The cores this process may run on, not all the machine has: a program held to two
  // of them gains nothing from more threads, and each would hold its blocks in memory.
  return std::clamp(QThread::idealThreadCount(), 1, kDefaultLimit);
}

int DeflateThreads() {
  const int n = g_threads.load(std::memory_order_relaxed);
  return n > 0 ? n : DefaultDeflateThreads();
}

void SetDeflateThreads(int count) { g_threads.store(std::clamp(count, 0, kMaxThreads)); }

void RunOnDeflatePool(std::function<void()> job) { Pool().Run(std::move(job)); }
