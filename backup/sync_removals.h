#pragma once
// The removals of one destination folder's files that go by name alone, done ahead of
// the examination on a few threads that the process keeps for them, while the run's
// thread takes the results in order and writes the lines and counts of each.
//
// A removal mostly waits for the disk (freeing the file's blocks, which a volume that
// passes freed blocks on to its device does before the call returns), and these waits
// overlap when several removals are under way: one thread would spend the folder's
// removals one after the other.
//
// The threads take indexes in increasing order and never more than `window` beyond
// the last index taken, so that Stop leaves at most that much work done but not yet
// taken; Stop waits for every removal under way, and every index below the count it
// tells has its result. remove must touch only what no other thread changes
// meanwhile, and may run on several threads at once. The object belongs to the thread
// that made it; the destructor stops the removals and waits for them.
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

class TSyncRemovals final {
 public:
  // The threads kept for removals, and so how many go on at once.
  static constexpr int kThreads = 4;

  // Starts remove(0) .. remove(count - 1) at once. count >= 0, window >= 1.
  TSyncRemovals(int count, int window, std::function<std::uint32_t(int)> remove);
  ~TSyncRemovals();
  TSyncRemovals(const TSyncRemovals&) = delete;
  TSyncRemovals& operator=(const TSyncRemovals&) = delete;

  // The result of remove(index), waited for: each index is taken once, in increasing
  // order (below what Stop told after Stop). Taking one lets the threads run on up to
  // `window` beyond it.
  std::uint32_t Take(int index);
  // Lets no further removal start, waits for those under way and tells how many
  // indexes were done.
  int Stop();

 private:
  struct TState;
  std::shared_ptr<TState> m_state;
};
