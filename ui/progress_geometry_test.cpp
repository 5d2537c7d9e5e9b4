/*
 * Checks the geometry mostly on one bar, 151 by 11 pixels with inset 2 and a block of 50, so that
 * the numbers of the tests can be compared. The step functions change the local position and
 * forward, so the order of the calls within a test matters.
 */
#include "ui/progress_geometry.h"

#include <gtest/gtest.h>

TEST(ProgressGeometry, InsetStaysWithinHalfTheHeight) {
  EXPECT_EQ(ProgressInset(11, 1), 2);
  EXPECT_EQ(ProgressInset(11, 0), 1);
  EXPECT_EQ(ProgressInset(2, 1), 0);
  EXPECT_EQ(ProgressInset(4, 1), 2);
  EXPECT_EQ(ProgressInset(3, 1), 0);  // 3 div 2 = 1 < 2
}

TEST(ProgressGeometry, FillReachesTheFarInsetAtMax) {
  const int w = 151, h = 11, a = 2;
  EXPECT_EQ(NormalFill(w, h, a, 100, 0, 100), QRect(QPoint(2, 2), QPoint(148, 8)));  // up to W - a
  // The right edge comes out as 1, before the left edge 2, which QRect treats as empty.
  EXPECT_TRUE(NormalFill(w, h, a, 0, 0, 100).isEmpty());
  EXPECT_TRUE(NormalFill(w, h, a, 50, 7, 7).isEmpty());
  EXPECT_EQ(NormalFill(w, h, a, 50, 0, 100).right(), 2 + 74 - 1);  // 73.5 rounds up to 74
  EXPECT_EQ(NormalFill(w, h, a, 2'000'000'000, 0, 2'000'000'000).right(), 148);  // no overflow
}

TEST(ProgressGeometry, ReverseBlockTurnsAtTheEnd) {
  int position = 0;
  bool forward = true;
  EXPECT_EQ(ReverseBlock(151, 11, 2, 50, position, forward).left(), 2);
  // 49 steps of 2 reach 98, one short of the turning point 151 - 50 - 2 = 99.
  for (int i = 0; i < 49; ++i) StepReverse(151, 50, 2, position, forward);
  EXPECT_EQ(position, 98);
  EXPECT_TRUE(forward);
  StepReverse(151, 50, 2, position, forward);  // 100 reaches 99: back to the start, reversed
  EXPECT_EQ(position, 0);
  EXPECT_FALSE(forward);
  EXPECT_EQ(ReverseBlock(151, 11, 2, 50, position, forward), QRect(99, 2, 50, 7));
}

TEST(ProgressGeometry, ContinuousBlockEntersAndLeaves) {
  int position = 5;
  // The block spans -45 to 5, so only the part from the inset on is drawn.
  EXPECT_EQ(ContinuousBlock(151, 11, 2, 50, position), QRect(QPoint(2, 2), QPoint(4, 8)));
  position = 120;
  EXPECT_EQ(ContinuousBlock(151, 11, 2, 50, position), QRect(QPoint(70, 2), QPoint(119, 8)));
  position = 194;
  StepContinuous(151, 50, 2, position);  // 196 reaches 50 + 151 - 5
  EXPECT_EQ(position, 5);
}
