#include "ui/select_layout.h"

#include <gtest/gtest.h>

namespace {

TEST(SelectLayoutTest, WidthFollowsTheRowOrAWideQuestion) {
  EXPECT_EQ(SelectClientWidth(100, 105), 385);  // 70 + 3 x 105
  EXPECT_EQ(SelectClientWidth(324, 105), 385);  // just narrower than row - 50 - 10
  EXPECT_EQ(SelectClientWidth(325, 105), 385);  // 50 + 325 + 10 = 385 as well
  EXPECT_EQ(SelectClientWidth(500, 105), 560);  // 50 + 500 + 10
}

TEST(SelectLayoutTest, RowsOfThreeWithTheLastRowRightAligned) {
  // Two answers and cancel: one full row.
  const QList<QPoint> three = SelectButtonPositions(3, 385, 105, 60, 37);
  EXPECT_EQ(three, QList<QPoint>({{50, 60}, {160, 60}, {270, 60}}));
  // Four answers and cancel: the fourth answer and cancel right-aligned below.
  const QList<QPoint> five = SelectButtonPositions(5, 385, 105, 60, 37);
  EXPECT_EQ(five, QList<QPoint>({{50, 60}, {160, 60}, {270, 60}, {160, 97}, {270, 97}}));
  // Only cancel.
  EXPECT_EQ(SelectButtonPositions(1, 385, 105, 60, 37), QList<QPoint>({{270, 60}}));
}

TEST(SelectLayoutTest, PreSelection) {
  const struct {
    int pre, answers, focus;
    bool ticked;
  } cases[] = {
      {0, 2, 0, false},      {1, 2, 1, false},  {2, 2, 2, false},  {9, 2, 2, false},
      {256 + 1, 2, 1, true}, {256, 2, 0, true}, {-1, 2, 2, false}, {-256, 2, 2, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SelectFocusIndex(c.pre, c.answers), c.focus) << c.pre;
    EXPECT_EQ(SelectStartsTicked(c.pre), c.ticked) << c.pre;
  }
}

}  // namespace
