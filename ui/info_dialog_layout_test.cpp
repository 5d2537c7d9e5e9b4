#include "ui/info_dialog_layout.h"

#include <gtest/gtest.h>

#include "ui/taskbar_position.h"

namespace {

TInfoTextMetrics Metrics(int lines, int widest) {
  TInfoTextMetrics m;
  m.Lines = lines;
  m.WidestLine = widest;
  m.LineHeight = 18;
  m.TextTopLeft = QPoint(60, 10);
  m.DefaultWidth = 320;
  return m;
}

TEST(InfoDialogLayoutTest, TheWindowGrowsWithTheTextOnly) {
  // A narrow text keeps the design width; a wide one adds its margins.
  EXPECT_EQ(InfoDialogClientSize(Metrics(1, 100)), QSize(320, 15 + 51 + 10 + 10 + 18));
  EXPECT_EQ(InfoDialogClientSize(Metrics(3, 240)),
            QSize(240 + 60 + 20, 15 + 51 + 10 + 10 + 3 * 18));
  EXPECT_EQ(InfoDialogClientSize(Metrics(1, 241)).width(), 321);
  // The status line adds a line and a margin.
  TInfoTextMetrics status = Metrics(2, 10);
  status.StatusLine = true;
  EXPECT_EQ(InfoDialogClientSize(status).height(),
            InfoDialogClientSize(Metrics(2, 10)).height() + 18 + 10);
}

TEST(InfoDialogLayoutTest, PlacedAtAPointInsideTheWorkArea) {
  const QRect screen(0, 0, 1000, 800);
  const QList<QRect> areas{QRect(0, 0, 1000, 760)};
  const QSize frame(300, 200);
  struct Case {
    QPoint pos;
    bool bottomRight;
    QPoint expected;
  } const cases[] = {
      {{-1, -1}, false, {350, 300}},  // centred on the screen
      {{-1, 100}, false, {20, 100}},  // one negative coordinate does not centre
      {{100, 100}, false, {100, 100}},
      // Ending 50 pixels inside the bottom-right corner: it fits, so it ends there.
      {{950, 710}, true, {650, 510}},
      // Past the bottom edge: ends 30 pixels above it; past the right edge: 20 before.
      {{900, 800}, true, {600, 760 - 200 - 30}},
      {{900, 600}, false, {1000 - 300 - 20, 760 - 200 - 30}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(InfoDialogPosition(areas, screen, frame, c.pos, c.bottomRight), c.expected)
        << c.pos.x() << "," << c.pos.y();
}

TEST(InfoDialogLayoutTest, TheWindowOpensBesideThePanel) {
  const QRect area(0, 30, 1000, 700);  // bottom 730, right 1000
  EXPECT_EQ(InfoAnchor(tbLeft, area), QPoint(50, 680));
  EXPECT_EQ(InfoAnchor(tbTop, area), QPoint(1050, 80));
  EXPECT_EQ(InfoAnchor(tbBottom, area), QPoint(950, 680));
  EXPECT_EQ(InfoAnchor(tbNone, area), QPoint(950, 680));
}

}  // namespace
