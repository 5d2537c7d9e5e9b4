#include "ui/widgets/message_icons.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QSet>

namespace {

// The colour low left inside every sign, clear of its mark: its ground, which tells the
// kinds apart.
QRgb Ground(const QImage& image) {
  return image.pixel(image.width() * 8 / 32, image.height() * 25 / 32);
}

// Each sign is drawn at the device pixels of the ratio it is asked for, so that a screen
// at 150 % or 200 % shows it sharp, and the kinds are told apart by their ground colour.
TEST(MessageIconTest, DrawsEachSignAtTheDevicePixelsOfTheRatio) {
  for (const qreal ratio : {1.0, 1.5, 2.0}) {
    QSet<QRgb> grounds;
    for (const TMsgIcon kind :
         {TMsgIcon::Information, TMsgIcon::Warning, TMsgIcon::Question, TMsgIcon::Error}) {
      const QIcon icon = MessageIcon(kind);
      ASSERT_FALSE(icon.isNull());
      // An icon that names sizes is blown up beyond the largest; this one names none.
      EXPECT_TRUE(icon.availableSizes().isEmpty());
      const QPixmap picture = icon.pixmap(QSize(32, 32), ratio);
      EXPECT_EQ(picture.size(), QSize(qRound(32 * ratio), qRound(32 * ratio))) << ratio;
      EXPECT_EQ(picture.devicePixelRatio(), ratio);
      const QImage image = picture.toImage();
      EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << "the corner stays transparent";
      EXPECT_EQ(qAlpha(Ground(image)), 255);
      grounds << Ground(image);
    }
    // Information and question share their blue; warning and error stand apart.
    EXPECT_EQ(grounds.size(), 3) << ratio;
  }
  EXPECT_TRUE(MessageIcon(TMsgIcon::None).isNull());
}

}  // namespace
