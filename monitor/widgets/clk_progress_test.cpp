#include "monitor/widgets/clk_progress.h"

#include <gtest/gtest.h>

#include <QImage>

#include "monitor/monitor.h"

namespace {

TEST(ClkProgressTest, PicturesFollowTheState) {
  const QColor back = TClkProgress::FromBgr(kClockBack);
  const QColor fore = TClkProgress::FromBgr(kClockFore);
  EXPECT_EQ(fore, QColor(0, 0x80, 0));
  // Points inside the disc: the first quarter after 12 o'clock, the second, the third
  // and the fourth, each well inside its quarter.
  const QPoint quarters[4] = {{17, 8}, {17, 17}, {8, 17}, {8, 8}};
  struct Case {
    int position;
    int angle;           // of the state once painted
    bool toggle;         // of the state once painted
    int passedQuarters;  // quarters shown in the passed colour
    bool passedIsFore;
  } const cases[] = {{0, 0, true, 0, true},
                     {25, 90, true, 1, true},
                     {50, 180, true, 2, true},
                     {75, 270, true, 3, true},
                     {100, 0, false, 4, true}};
  for (const Case& c : cases) {
    TClkProgress clock;
    clock.SetColors(back, fore);
    clock.SetPosition(c.position);
    const QImage picture = clock.grab().toImage();
    EXPECT_EQ(clock.StateForTests().Angle(), c.angle) << c.position;
    EXPECT_EQ(clock.StateForTests().DiscIsFore(), c.toggle) << c.position;
    // A full turn swaps the colours: the whole disc is then the fore colour.
    const QColor passed = c.passedIsFore ? fore : back;
    const QColor ahead = c.toggle ? back : fore;
    for (int q = 0; q < 4; ++q)
      EXPECT_EQ(picture.pixelColor(quarters[q]), q < c.passedQuarters ? passed : ahead)
          << "position " << c.position << " quarter " << q;
  }
}

}  // namespace
