/*
 * Checks both width functions at and beyond the point where the text starts to widen the dialog.
 */
#include "ui/text_dialog_sizes.h"

#include <gtest/gtest.h>

namespace {

TEST(TextDialogSizesTest, MemoGrowsToItsWidestLineUpToHalfTheWorkArea) {
  const struct {
    int client, widest, area, expected;
  } cases[] = {
      {301, 100, 1920, 301},     // fits
      {301, 300, 1920, 330},     // 110 %
      {301, 1500, 1920, 960},    // half the work area
      {1000, 1500, 1920, 1000},  // never narrower than it was
  };
  for (const auto& c : cases)
    EXPECT_EQ(MemoClientWidth(c.client, c.widest, c.area), c.expected) << c.widest;
  // 200 + 20 stays below 311, while 400 + 20 exceeds it.
  EXPECT_EQ(InputClientWidth(311, 200), 311);
  EXPECT_EQ(InputClientWidth(311, 400), 420);
}

}  // namespace
