#include "backup/sync_removals.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "backup/kept_threads.h"

namespace {

QThreadPool& RemovalThreads() {
  static QThreadPool* const pool = NewKeptThreads(TSyncRemovals::kThreads);
  return *pool;
}

// The caller waits for a few results at a time: waking it for each would cost a
// switch each.
constexpr int kChunk = 16;

}  // namespace

struct TSyncRemovals::TState {
  TState(int count, int window, std::function<std::uint32_t(int)> remove)
      : Count(count),
        Window(std::max(window, 1)),
        Remove(std::move(remove)),
        Results(std::size_t(std::max(count, 0))),
        Done(std::size_t(std::max(count, 0))) {}

  // One thread's part: the next index not yet begun, as long as the window allows.
  void Work() {
    std::unique_lock lock(Mutex);
    for (;;) {
      Room.wait(lock, [&] { return Stopping || Next >= Count || Next < Taken + Window; });
      if (Stopping || Next >= Count) return;
      const int i = Next++;
      ++UnderWay;
      lock.unlock();
      const std::uint32_t result = Remove(i);
      lock.lock();
      Results[std::size_t(i)] = result;
      Done[std::size_t(i)] = true;
      --UnderWay;
      while (Ready < Count && Done[std::size_t(Ready)]) ++Ready;
      if ((Wanted > 0 && Ready >= Wanted) || (Stopping && UnderWay == 0)) Progress.notify_one();
    }
  }

  const int Count;
  const int Window;
  const std::function<std::uint32_t(int)> Remove;
  std::vector<std::uint32_t> Results;
  std::vector<char> Done;
  std::mutex Mutex;
  std::condition_variable Room;  // the caller took an index, or stops
  std::condition_variable
      Progress;      // the results the caller waits for are in, or the last removal ended
  int Next = 0;      // the next index to begin
  int Taken = 0;     // indexes the caller has taken (or is waiting for)
  int Ready = 0;     // indexes below this have their results
  int Wanted = 0;    // the ready count the waiting caller waits for; 0: none waits
  int UnderWay = 0;  // removals begun and not yet ended
  bool Stopping = false;
};

TSyncRemovals::TSyncRemovals(int count, int window, std::function<std::uint32_t(int)> remove)
    : m_state(std::make_shared<TState>(count, window, std::move(remove))) {
  // A thread that starts only after the stop finds nothing to do; the state lives on
  // with it, the caller's work does not.
  for (int k = 0; k < std::min(kThreads, count); ++k)
    RemovalThreads().start([state = m_state] { state->Work(); });
}

TSyncRemovals::~TSyncRemovals() { Stop(); }

std::uint32_t TSyncRemovals::Take(int index) {
  TState& s = *m_state;
  std::unique_lock lock(s.Mutex);
  if (s.Taken < index + 1) {
    s.Taken = index + 1;
    s.Room.notify_all();
  }
  if (s.Ready <= index) {
    s.Wanted = std::min(index + std::min(kChunk, s.Window), s.Count);
    s.Progress.wait(lock, [&] { return s.Ready >= s.Wanted; });
    s.Wanted = 0;
  }
  return s.Results[std::size_t(index)];
}

int TSyncRemovals::Stop() {
  TState& s = *m_state;
  std::unique_lock lock(s.Mutex);
  s.Stopping = true;
  s.Room.notify_all();
  s.Progress.wait(lock, [&] { return s.UnderWay == 0; });
  // Indexes are begun in order and every one begun has ended: those done are the
  // first ones.
  return s.Ready;
}
