#include "ui/window_placement.h"

#include <gtest/gtest.h>

namespace {

const QRect kLeftMonitor(0, 0, 1920, 1040);
const QRect kRightMonitor(1920, 0, 1280, 984);

struct TFitCase {
  QRect window;
  QPoint expected;
};

TEST(WindowPlacementTest, FitKeepsItsMarginsFromTheEdges) {
  const TFitCase cases[] = {
      {QRect(100, 100, 300, 200), QPoint(100, 100)},    // inside: stays
      {QRect(1720, 100, 300, 200), QPoint(1600, 100)},  // 100 past the right edge: ends 20 inside
      {QRect(1620, 100, 300, 200), QPoint(1620, 100)},  // ends exactly at the edge: stays
      {QRect(100, 900, 300, 200), QPoint(100, 810)},    // past the bottom: ends 30 above it
      {QRect(-50, -10, 300, 200), QPoint(20, 20)},      // left of and above: 20 inside
      {QRect(10, 10, 2000, 1200), QPoint(20, 20)},      // larger than the area: top-left wins
  };
  for (const TFitCase& c : cases)
    EXPECT_EQ(FitIntoWorkArea(kLeftMonitor, c.window), c.expected) << &c - cases;
}

TEST(WindowPlacementTest, TheNearestMonitorTakesAWindowFromAVanishedOne) {
  const QList<QRect> areas{kLeftMonitor, kRightMonitor};
  EXPECT_EQ(NearestWorkArea(areas, QPoint(2000, 10)), kRightMonitor);
  EXPECT_EQ(NearestWorkArea(areas, QPoint(4000, 500)), kRightMonitor);  // a third monitor is gone
  EXPECT_EQ(NearestWorkArea(areas, QPoint(-900, 500)), kLeftMonitor);
  EXPECT_EQ(NearestWorkArea({}, QPoint(0, 0)), QRect());
  EXPECT_EQ(PlaceRect(areas, kLeftMonitor, QSize(400, 300), QPoint(4000, 500)), QPoint(2780, 500));
}

TEST(WindowPlacementTest, ANegativeCoordinateCentresOverTheOwner) {
  const QList<QRect> areas{kLeftMonitor};
  const QRect owner(200, 200, 800, 600);
  EXPECT_EQ(PlaceRect(areas, owner, QSize(400, 200), DefaultPos), QPoint(400, 400));
  EXPECT_EQ(PlaceRect(areas, owner, QSize(400, 200), QPoint(-1, 300)), QPoint(400, 400));
  EXPECT_EQ(PlaceRect(areas, owner, QSize(400, 200), QPoint(50, 300)), QPoint(50, 300));
  EXPECT_EQ(PlaceRect(areas, owner, QSize(400, 200), QPoint(50, 300), true), QPoint(50, 100));
}

}  // namespace
