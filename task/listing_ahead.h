#pragma once
// Folder listings read ahead of a walk: the walk names the folders it enters next
// (Begin), a few threads of the reader list them meanwhile, and the walk takes each
// listing when it gets there (Take), so that reading the folders (a status call for
// every file) goes on while the walk works through the files it already has. A folder
// not begun, or not yet started by a thread, is listed by Take itself. The walk's
// order and what it finds stay as without the reader.
//
// Begin and Take are called by the walk's one thread; list runs on the reader's
// threads and must be safe to call from several at once. The destructor waits for
// the listings under way (a hung folder holds it as long as it holds them).
#include <QHash>
#include <QString>
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

template <class TListing>
class TListingAhead final {
 public:
  using TLister = std::function<TListing(const QString& folder)>;

  TListingAhead(TLister list, int threads) : m_list(std::move(list)), m_threads(threads) {}
  ~TListingAhead() {
    {
      const std::lock_guard lock(m_mutex);
      m_stop = true;
      m_queue.clear();
    }
    m_changed.notify_all();
    for (std::thread& worker : m_workers) worker.join();
  }
  TListingAhead(const TListingAhead&) = delete;
  TListingAhead& operator=(const TListingAhead&) = delete;

  // Queues the listing of folder ahead of those queued before, or right behind after
  // while that one waits in the queue (a walk that keeps the next few folders of a run
  // begun adds each one behind the one before it); nothing when it is begun already.
  void Begin(const QString& folder, const QString& after = QString()) {
    {
      const std::lock_guard lock(m_mutex);
      if (m_jobs.contains(folder)) return;
      m_jobs.insert(folder, {});
      const auto behind =
          after.isNull() ? m_queue.end() : std::find(m_queue.begin(), m_queue.end(), after);
      m_queue.insert(behind == m_queue.end() ? m_queue.begin() : behind + 1, folder);
    }
    if (m_workers.size() < static_cast<std::size_t>(m_threads))
      m_workers.emplace_back([this] { Work(); });
    m_changed.notify_one();
  }

  // The listing of folder: the one read ahead (waited for while a thread reads it),
  // else read here.
  TListing Take(const QString& folder) {
    std::unique_lock lock(m_mutex);
    auto job = m_jobs.find(folder);
    if (job == m_jobs.end()) {
      lock.unlock();
      return m_list(folder);
    }
    if (!job->started) {
      m_queue.erase(std::find(m_queue.begin(), m_queue.end(), folder));
      m_jobs.erase(job);
      lock.unlock();
      return m_list(folder);
    }
    m_changed.wait(lock, [&] { return m_jobs.find(folder)->result.has_value(); });
    job = m_jobs.find(folder);
    TListing listing = std::move(*job->result);
    m_jobs.erase(job);
    return listing;
  }

 private:
  struct TJob {
    bool started = false;
    std::optional<TListing> result;
  };

  void Work() {
    std::unique_lock lock(m_mutex);
    for (;;) {
      m_changed.wait(lock, [this] { return m_stop || !m_queue.empty(); });
      if (m_stop) return;
      const QString folder = m_queue.front();
      m_queue.pop_front();
      m_jobs.find(folder)->started = true;
      lock.unlock();
      TListing listing = m_list(folder);
      lock.lock();
      // A job is only dropped by Take, which waits for a started one.
      m_jobs.find(folder)->result = std::move(listing);
      m_changed.notify_all();
    }
  }

  TLister m_list;
  int m_threads;
  std::vector<std::thread> m_workers;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::deque<QString> m_queue;
  QHash<QString, TJob> m_jobs;
  bool m_stop = false;
};
