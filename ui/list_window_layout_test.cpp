#include "ui/list_window_layout.h"

#include <gtest/gtest.h>

namespace {

TEST(ListWindowLayoutTest, PopupListSize) {
  const struct {
    int minWidth, widest, count, requested;
    QSize size;
  } cases[] = {
      {0, 100, 3, 0, {122, 57}},      // all three entries + 6
      {0, 100, 40, 200, {122, 200}},  // shorter than the entries: scrolls
      {0, 100, 3, 200, {122, 57}},    // taller than the entries: fits them
      {0, 100, 3, 51, {122, 57}},     // exactly the entries: fits them + 6
      {0, 100, 3, 50, {122, 50}},
      {112, 100, 1, 0, {112, 23}},  // the minimum width wins above widest + 11
      {111, 100, 1, 0, {122, 23}},  // not at widest + 11
  };
  for (const auto& c : cases)
    EXPECT_EQ(PopupListSize(c.minWidth, c.widest, c.count, c.requested, 17), c.size)
        << c.minWidth << " " << c.count << " " << c.requested;
}

TEST(ListWindowLayoutTest, CornersOfTheWorkArea) {
  const QRect area(100, 30, 1000, 700);  // a panel at the top and one at the left
  const QSize size(200, 100);
  using P = TStatusListPos;
  EXPECT_EQ(StatusListCorner(P::spTopLeft, area, size), QPoint(105, 35));
  EXPECT_EQ(StatusListCorner(P::spTopRight, area, size), QPoint(895, 35));
  EXPECT_EQ(StatusListCorner(P::spBottomLeft, area, size), QPoint(105, 625));
  EXPECT_EQ(StatusListCorner(P::spBottomRight, area, size), QPoint(895, 625));
  EXPECT_EQ(StatusListCorner(P::spCenter, area, size), QPoint(500, 330));
}

}  // namespace
