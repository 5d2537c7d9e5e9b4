/*
 * Sorts random, presorted and oddly compared arrays with SortRecords and checks both the order and
 * that no record is lost or doubled. Equal keys may end in any order, so the checks never depend
 * on their sequence.
 */
#include "foundation/record_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace {

struct TRecord {
  std::int32_t key;
  // The index before sorting, by which a sorted record is matched with its original.
  std::int32_t id;
  char name[9];
};

bool ByKey(const void* a, const void* b) {
  return static_cast<const TRecord*>(a)->key < static_cast<const TRecord*>(b)->key;
}

TEST(RecordSort, SortsRecordsOfAnySize) {
  // A fixed seed gives the same data on each run, so a failure can be repeated.
  std::mt19937 random(7);
  for (int count : {0, 1, 2, 3, 17, 1000}) {
    for (int range : {3, 1000000}) {  // many equal keys, and nearly distinct keys
      std::vector<TRecord> records(count);
      for (int i = 0; i < count; ++i)
        records[i] = {static_cast<std::int32_t>(random() % range), i, "r"};
      std::vector<TRecord> sorted = records;
      SortRecords(sorted.data(), count, sizeof(TRecord), ByKey);

      ASSERT_TRUE(std::is_sorted(sorted.begin(), sorted.end(),
                                 [](const TRecord& a, const TRecord& b) { return a.key < b.key; }));
      // Same records, each once: the ids are a permutation, each with its key.
      std::vector<bool> seen(count, false);
      for (const TRecord& r : sorted) {
        ASSERT_FALSE(seen[r.id]);
        seen[r.id] = true;
        EXPECT_EQ(r.key, records[r.id].key);
      }
    }
  }
}

TEST(RecordSort, SurvivesSortedInputAndComparisonsThatAreNoOrder) {
  // Ascending input sorted into descending order, so the records must be fully reversed.
  std::vector<std::int32_t> values(100000);
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<std::int32_t>(i);
  SortRecords(values.data(), static_cast<qsizetype>(values.size()), sizeof(std::int32_t),
              [](const void* a, const void* b) {
                return *static_cast<const std::int32_t*>(a) > *static_cast<const std::int32_t*>(b);
              });
  EXPECT_TRUE(std::is_sorted(values.rbegin(), values.rend()));

  // A caller's comparison that answers "before" always must not run off the array.
  std::vector<std::int32_t> small = {3, 1, 2, 5, 4};
  // No particular order can be expected here. The std::sort below only makes the result
  // comparable, to show that the five values are all still there.
  SortRecords(small.data(), 5, sizeof(std::int32_t), [](const void*, const void*) { return true; });
  std::sort(small.begin(), small.end());
  EXPECT_EQ(small, (std::vector<std::int32_t>{1, 2, 3, 4, 5}));
}

}  // namespace
