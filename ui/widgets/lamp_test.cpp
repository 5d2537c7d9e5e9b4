#include "ui/widgets/lamp.h"

#include <gtest/gtest.h>

#include <QImage>

#include "platform/testing/qt_printers.h"

namespace {

QColor Centre(TLamp& lamp) {
  const QImage image = lamp.grab().toImage();
  return image.pixelColor(image.width() / 2, image.height() / 2);
}

TEST(LampTest, PaintsItsStateAndLooksTheSameDisabled) {
  TLamp lamp;
  EXPECT_EQ(lamp.size(), QSize(16, 16));
  EXPECT_EQ(Centre(lamp), QColor(228, 188, 27));  // lit when new
  EXPECT_NE(lamp.grab().toImage().pixelColor(0, 0), QColor(228, 188, 27)) << "a disc, not a square";
  lamp.SetLightOn(false);
  EXPECT_EQ(Centre(lamp), QColor(128, 128, 128));
  lamp.SetColors(Qt::green, Qt::blue);
  EXPECT_EQ(Centre(lamp), QColor(Qt::blue));
  lamp.SetLightOn(true);
  lamp.setEnabled(false);
  EXPECT_EQ(Centre(lamp), QColor(Qt::green));
}

// A layout row taller than the lamp is wide, as in the main window's title row: the
// whole disc shows in the middle, its left and right edges inside the lamp.
TEST(LampTest, AHigherRowShowsTheWholeDisc) {
  TLamp lamp;
  lamp.resize(16, 26);
  const QImage image = lamp.grab().toImage();
  const QColor lit(228, 188, 27);
  EXPECT_EQ(image.pixelColor(8, 13), lit);
  EXPECT_NE(image.pixelColor(8, 1), lit) << "the disc ends above the top";
  EXPECT_NE(image.pixelColor(8, 24), lit) << "the disc ends below the bottom";
  EXPECT_EQ(image.pixelColor(2, 13), lit) << "the left half shows";
  EXPECT_EQ(image.pixelColor(13, 13), lit) << "the right half shows";
}

}  // namespace
