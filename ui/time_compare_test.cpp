/*
 * Table tests for the three decisions, run with values inside and just outside the accepted
 * ranges.
 */
#include "ui/time_compare.h"

#include <gtest/gtest.h>

TEST(TimeCompareTest, ChoicesShownByFormAndSizeComparison) {
  struct {
    bool isBackup, noSize;
    bool shown[kCompareModeCount];
  } cases[] = {
      {true, false, {true, true, true, true}},
      {true, true, {true, true, false, false}},
      {false, false, {false, false, false, false}},
  };
  for (const auto& c : cases)
    for (int mode = 0; mode < kCompareModeCount; ++mode)
      EXPECT_EQ(CompareChoiceVisible(mode, c.isBackup, c.noSize), c.shown[mode])
          << c.isBackup << c.noSize << mode;
  // 4 is the first value past the table; a backup form with comparable sizes shows that the range
  // check alone hides it.
  EXPECT_FALSE(CompareChoiceVisible(4, true, false));
}

TEST(TimeCompareTest, StoredModeAndToleranceMapOntoTheFields) {
  const int modes[][2] = {{-1, 0}, {0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 0}};
  for (const auto& m : modes) EXPECT_EQ(CompareChoiceOf(m[0]), m[1]) << m[0];
  // Both ends of the range are tested with a neighbour outside: 7201 comes back as 7200, 0 as 1.
  const int tolerances[][2] = {{0, 1}, {1, 1}, {2, 2}, {7200, 7200}, {7201, 7200}, {-5, 1}};
  for (const auto& t : tolerances) EXPECT_EQ(ToleranceFieldValue(t[0]), t[1]) << t[0];
}
