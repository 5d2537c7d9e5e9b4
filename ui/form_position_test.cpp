/*
 * Checks how a stored window position is bounded on one or two made-up monitors, and which fields
 * a new position is written to. Stored builds the TFormPos; PlaceByFormPos then returns the corner
 * and changes w and h in pos itself, so the tests compare both the result and pos.
 */
#include "ui/form_position.h"

#include <gtest/gtest.h>

namespace {

// The work area is 40 pixels shorter than the screen, so the limits on height come from 1040, not
// 1080.
const TMonitorArea kPrimary{QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040)};
const TMonitorArea kSecond{QRect(1920, 0, 1280, 1024), QRect(1920, 0, 1280, 984)};

TFormPos Stored(QPoint prim, QPoint mult, QSize size) {
  TFormPos pos;
  pos.xprim = prim.x();
  pos.yprim = prim.y();
  pos.xmult = mult.x();
  pos.ymult = mult.y();
  pos.w = size.width();
  pos.h = size.height();
  pos.dpi = kFormPosDpi;
  return pos;
}

struct TPlaceCase {
  const char* what;
  QList<TMonitorArea> monitors;
  QPoint prim, mult;
  QSize stored;
  QPoint topLeft;
  QSize bounded;
};

TEST(FormPositionTest, AStoredPlaceIsBoundedByItsMonitorsWorkArea) {
  const QList<TMonitorArea> one{kPrimary}, two{kPrimary, kSecond};
  const QPoint elsewhere(-7000, -7000);  // the pair that the desktop does not use
  // On the primary monitor a width may reach 1920 - 100 = 1820, and 1821 becomes 1870. A window at
  // 1121 and 800 wide would end at 1921, so it moves to 1920 - 800 - 50 = 1070. A height of 941
  // exceeds 940 and becomes 940, and a top at 0 moves to 50 because an edge equal to the area's
  // does not count as inside.
  const TPlaceCase cases[] = {
      {"inside", one, {100, 100}, elsewhere, {800, 600}, {100, 100}, {800, 600}},
      {"width at the limit stays", one, {10, 60}, elsewhere, {1820, 600}, {10, 60}, {1820, 600}},
      {"width past the limit: area - 50",
       one,
       {10, 60},
       elsewhere,
       {1821, 600},
       {10, 60},
       {1870, 600}},
      {"right edge on the area's edge",
       one,
       {1120, 60},
       elsewhere,
       {800, 600},
       {1120, 60},
       {800, 600}},
      {"right edge past: 50 inside",
       one,
       {1121, 60},
       elsewhere,
       {800, 600},
       {1070, 60},
       {800, 600}},
      {"height past the limit: area - 100",
       one,
       {60, 0},
       elsewhere,
       {800, 941},
       {60, 50},
       {800, 940}},
      {"bottom past: 50 above", one, {60, 600}, elsewhere, {800, 600}, {60, 390}, {800, 600}},
      {"on the left edge: 50 inside", one, {0, 1}, elsewhere, {800, 600}, {50, 1}, {800, 600}},
      {"left of the area", one, {-300, -20}, elsewhere, {800, 600}, {50, 50}, {800, 600}},
      {"several monitors: the second one",
       two,
       elsewhere,
       {2000, 100},
       {800, 600},
       {2000, 100},
       {800, 600}},
      {"the second one bounds the width",
       two,
       elsewhere,
       {1950, 100},
       {1181, 600},
       {1950, 100},
       {1230, 600}},
      {"its monitor is gone: the primary",
       two,
       elsewhere,
       {4000, 100},
       {800, 600},
       {1070, 100},
       {800, 600}},
      {"above all monitors: the primary",
       two,
       elsewhere,
       {2000, -900},
       {800, 600},
       {1070, 50},
       {800, 600}},
  };
  for (const TPlaceCase& c : cases) {
    // Each case needs its own pos, because the call overwrites the size in it.
    TFormPos pos = Stored(c.prim, c.mult, c.stored);
    const TFormPlace place = PlaceByFormPos(pos, c.monitors, kFormPosDpi);
    EXPECT_EQ(place.TopLeft, c.topLeft) << c.what;
    EXPECT_EQ(QSize(pos.w, pos.h), c.bounded) << c.what;
    EXPECT_TRUE(place.StoredSize) << c.what;
  }
}

TEST(FormPositionTest, ASizeStoredAtAnotherDensityIsDropped) {
  // A dpi of 0 differs from the monitor's 96 and so drops the size just as 144 does.
  for (const auto& [dpi, kept] : {std::pair{96, true}, {144, false}, {0, false}}) {
    TFormPos pos = Stored({100, 100}, {100, 100}, {800, 600});
    pos.dpi = dpi;
    EXPECT_EQ(PlaceByFormPos(pos, {kPrimary}, kFormPosDpi).StoredSize, kept) << dpi;
  }
  TFormPos pos = Stored({100, 100}, {100, 100}, {800, 600});
  const TFormPlace none = PlaceByFormPos(pos, {}, kFormPosDpi);
  EXPECT_EQ(none.TopLeft, QPoint());
  EXPECT_FALSE(none.StoredSize);
}

TEST(FormPositionTest, StoringWritesThePairOfTheDesktopsMonitorCount) {
  const TFormPos before = Stored({1, 2}, {3, 4}, {5, 6});
  TFormPos one = before, two = before;
  StoreFormPos(one, QPoint(70, 80), QSize(900, 700), 1);
  StoreFormPos(two, QPoint(2100, 90), QSize(900, 700), 2);
  // The values begin with xprim, xmult, yprim and ymult, so the 3 and 4 are the pair left
  // untouched with one monitor.
  EXPECT_EQ(one, (TFormPos{70, 3, 80, 4, 900, 700, 0, kFormPosDpi}));
  EXPECT_EQ(two, (TFormPos{1, 2100, 2, 90, 900, 700, 0, kFormPosDpi}));
}

}  // namespace
