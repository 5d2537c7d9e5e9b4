#include "editor/start_imm_placement.h"

#include <gtest/gtest.h>

TEST(StartImmPosition, BottomRightCornerLiesBesideThePointInsideTheWorkArea) {
  const QRect area(0, 30, 1280, 990);
  const QSize size(400, 100);
  const struct {
    QPoint pos;
    QPoint expected;
  } cases[] = {
      {{1200, 1000}, {780, 880}},  // 20 pixels left of and above the point
      {{50, 60}, {10, 40}},        // near the top-left corner: 10 pixels inside
      {{430, 90}, {10, 40}},       // exactly at the edges' limits
      {{1000, 60}, {580, 40}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(StartImmPosition(c.pos, size, area), c.expected) << c.pos.x();
}
