/*
 * Runs small jobs through the work-ahead helper and checks order, window, stopping and the empty
 * list. The jobs count in atomics, since they run on the helper's thread while the test reads.
 */
#include "foundation/work_ahead.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

TEST(WorkAhead, ResultsComeInOrderFromAnotherThread) {
  const std::thread::id caller = std::this_thread::get_id();
  std::atomic<int> onCaller{0};
  std::atomic<int> next{0};
  std::atomic<int> outOfOrder{0};
  TWorkAhead<int> ahead(1000, 8, [&](int i) {
    if (std::this_thread::get_id() == caller) ++onCaller;
    // exchange hands back the index expected next, so a skipped or repeated one is counted.
    if (next.exchange(i + 1) != i) ++outOfOrder;
    return i * 3;
  });
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(ahead.Take(i), i * 3);
  EXPECT_EQ(ahead.Stop(), 1000);
  EXPECT_EQ(onCaller, 0);
  EXPECT_EQ(outOfOrder, 0);
}

TEST(WorkAhead, TheHelperKeepsWithinItsWindow) {
  constexpr int kCount = 200;
  constexpr int kWindow = 4;
  std::atomic<int> started{0};
  TWorkAhead<int> ahead(kCount, kWindow, [&](int i) {
    started = i + 1;
    return i;
  });
  int furthest = 0;
  for (int i = 0; i < kCount; ++i) {
    // After Take(0) the helper may start indexes 1 to 4, so started settles at 5, which is 4
    // ahead.
    ASSERT_EQ(ahead.Take(i), i);
    // Let the helper come as far as it may, then see that it went no further.
    const int limit = std::min(i + 1 + kWindow, kCount);
    while (started < limit) std::this_thread::yield();
    furthest = std::max(furthest, started.load() - (i + 1));
  }
  EXPECT_EQ(furthest, kWindow);
}

TEST(WorkAhead, StopTellsHowFarTheHelperCame) {
  std::atomic<int> ran{0};
  TWorkAhead<int> ahead(100, 10, [&](int i) {
    ++ran;
    return -i;
  });
  EXPECT_EQ(ahead.Take(0), 0);
  const int done = ahead.Stop();
  EXPECT_GE(done, 1);
  // Taking index 0 lets indexes 0 to 10 run, hence at most 11.
  EXPECT_LE(done, 11);
  EXPECT_EQ(ran, done);
  // Index 0 is taken twice, which works because moving an int leaves its value.
  for (int i = 0; i < done; ++i) EXPECT_EQ(ahead.Take(i), -i);
}

TEST(WorkAhead, AnEmptyListEndsAtOnce) {
  TWorkAhead<int> ahead(0, 4, [](int) { return 1; });
  EXPECT_EQ(ahead.Stop(), 0);
}

}  // namespace
