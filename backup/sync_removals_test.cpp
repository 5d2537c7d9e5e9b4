/*
 * Drives TSyncRemovals with callbacks that sleep or count instead of removing files, to check the
 * order of results, the window and the stop. The callbacks run on the kept threads while the
 * test's thread takes results, so what they change is atomic or behind a mutex. Those variables
 * are declared before the removals object, whose destructor waits for callbacks under way before
 * they go.
 */
#include "backup/sync_removals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>

namespace {

TEST(SyncRemovals, ResultsComeInOrderFromSeveralThreadsAtOnce) {
  constexpr int kCount = 400;
  const std::thread::id caller = std::this_thread::get_id();
  std::atomic<int> onCaller{0};
  std::atomic<int> atOnce{0};
  std::atomic<int> mostAtOnce{0};
  TSyncRemovals removals(kCount, 64, [&](int i) {
    if (std::this_thread::get_id() == caller) ++onCaller;
    const int now = ++atOnce;
    // Raises the maximum without a lock: a failed exchange reloads seen, so the loop ends once
    // another thread has stored a value as high.
    for (int seen = mostAtOnce; now > seen && !mostAtOnce.compare_exchange_weak(seen, now);) {
    }
    // A removal that waits for the disk, as most do.
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    --atOnce;
    return static_cast<std::uint32_t>(i * 3);
  });
  for (int i = 0; i < kCount; ++i) ASSERT_EQ(removals.Take(i), static_cast<std::uint32_t>(i * 3));
  EXPECT_EQ(removals.Stop(), kCount);
  EXPECT_EQ(onCaller, 0);
  EXPECT_GT(mostAtOnce, 1) << "the removals went one after the other";
  EXPECT_LE(mostAtOnce, TSyncRemovals::kThreads);
}

TEST(SyncRemovals, NoRemovalBeginsBeyondTheWindow) {
  constexpr int kCount = 200;
  constexpr int kWindow = 4;
  std::atomic<int> begun{0};
  std::atomic<int> furthest{0};
  TSyncRemovals removals(kCount, kWindow, [&](int i) {
    ++begun;
    for (int seen = furthest; i > seen && !furthest.compare_exchange_weak(seen, i);) {
    }
    return 0u;
  });
  for (int i = 0; i < kCount; ++i) {
    // Let the threads come as far as they may, then see that they went no further.
    const int limit = std::min(i + kWindow, kCount);
    while (begun < limit) std::this_thread::yield();
    ASSERT_LE(furthest, i + kWindow - 1);
    removals.Take(i);
  }
}

TEST(SyncRemovals, StopWaitsForRemovalsUnderWayAndTellsHowFarTheyCame) {
  std::atomic<int> ended{0};
  std::set<int> removed;
  std::mutex removedLock;
  TSyncRemovals removals(1000, 20, [&](int i) {
    std::this_thread::sleep_for(std::chrono::microseconds(300));
    {
      const std::lock_guard lock(removedLock);
      removed.insert(i);
    }
    ++ended;
    return static_cast<std::uint32_t>(i + 1);
  });
  EXPECT_EQ(removals.Take(0), 1u);
  const int done = removals.Stop();
  // Every removal begun has ended, and those are the first ones: no gap below done.
  EXPECT_EQ(ended, done);
  EXPECT_GE(done, 1);
  // Take(0) moves the window to indexes below 1 + 20, so at most 0 to 20 have begun.
  EXPECT_LE(done, 21);
  EXPECT_EQ(static_cast<int>(removed.size()), done);
  ASSERT_FALSE(removed.empty());
  EXPECT_EQ(*removed.rbegin(), done - 1);
  // Results outlive the stop, and Take returns those below done without waiting.
  for (int i = 1; i < done; ++i) EXPECT_EQ(removals.Take(i), static_cast<std::uint32_t>(i + 1));
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(ended, done) << "a removal began after the stop";
}

TEST(SyncRemovals, AnEmptyListEndsAtOnce) {
  TSyncRemovals removals(0, 4, [](int) { return 1u; });
  EXPECT_EQ(removals.Stop(), 0);
}

}  // namespace
