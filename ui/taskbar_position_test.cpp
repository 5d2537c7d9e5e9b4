/*
 * Checks TaskbarPosOf with a panel at each edge, two panels at once, no panel, and a work area
 * that is not inside the screen.
 */
#include "ui/taskbar_position.h"

#include <gtest/gtest.h>

namespace {

TEST(TaskbarPositionTest, TheStripTheWorkAreaLeavesOut) {
  const QRect screen(0, 0, 1920, 1080);
  // Starts at x 1920, so a strip computed from 0 instead of the screen's own corner would fail.
  // Its work area is 990 high, which leaves 1024 - 990 = 34 at the bottom.
  const QRect second(1920, 0, 1280, 1024);
  const struct {
    QRect screen, work;
    TTaskbarPos pos;
  } cases[] = {
      {screen, QRect(0, 0, 1920, 1040), {tbBottom, QRect(0, 1040, 1920, 40)}},
      {screen, QRect(0, 32, 1920, 1048), {tbTop, QRect(0, 0, 1920, 32)}},
      {screen, QRect(64, 0, 1856, 1080), {tbLeft, QRect(0, 0, 64, 1080)}},
      {screen, QRect(0, 0, 1870, 1080), {tbRight, QRect(1870, 0, 50, 1080)}},
      // A top bar and a wider dock at the left: the dock.
      {screen, QRect(70, 28, 1850, 1052), {tbLeft, QRect(0, 0, 70, 1080)}},
      {screen, screen, {}},  // no panel
      {second, QRect(1920, 0, 1280, 990), {tbBottom, QRect(1920, 990, 1280, 34)}},
      {screen, QRect(1900, 0, 100, 100), {}},  // not on this screen
  };
  for (const auto& c : cases) {
    const TTaskbarPos pos = TaskbarPosOf(c.screen, c.work);
    EXPECT_EQ(pos.edge, c.pos.edge) << c.work.x() << "," << c.work.y();
    EXPECT_EQ(pos.rect, c.pos.rect) << c.work.x() << "," << c.work.y();
  }
}

}  // namespace
