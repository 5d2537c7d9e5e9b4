#include "ui/list_moves.h"

#include <gtest/gtest.h>

namespace {

TEST(ListMovesTest, MoveUpAndDown) {
  const bool T = true, F = false;
  const struct {
    bool up;
    QList<bool> selected;
    QList<int> order;
    int current;
  } cases[] = {
      {true, {T, F, T, F}, {0, 2, 1, 3}, 1},   // 0 stays at the top, 2 moves to 1
      {true, {T, T, F, T}, {0, 1, 3, 2}, 2},   // the block at the top stays
      {true, {F, T, T, F}, {1, 2, 0, 3}, 0},   // a block moves together
      {true, {T, T, F}, {0, 1, 2}, -1},        // nothing to move
      {false, {F, T, F, T}, {0, 2, 1, 3}, 2},  // the mirror image
      {false, {T, F, T, T}, {1, 0, 2, 3}, 1}, {false, {}, {}, -1},
  };
  for (const auto& c : cases) {
    const TListMove move = c.up ? MoveSelectedUp(c.selected) : MoveSelectedDown(c.selected);
    EXPECT_EQ(move.order, c.order) << c.up << " " << c.selected.size();
    EXPECT_EQ(move.current, c.current) << c.up << " " << c.selected.size();
    for (int i = 0; i < move.order.size(); ++i)
      EXPECT_EQ(move.selected[i], c.selected[move.order[i]]);
  }
}

TEST(ListMovesTest, CurrentAfterRemoval) {
  EXPECT_EQ(CurrentAfterRemoval(3, 3), 2);  // the last two of five removed: the third
  EXPECT_EQ(CurrentAfterRemoval(1, 3), 1);  // the entry now at the place
  EXPECT_EQ(CurrentAfterRemoval(0, 0), -1);
  EXPECT_EQ(CurrentAfterRemoval(-1, 2), 0);
}

}  // namespace
