#include "editor/widgets/start_pictures.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QSet>

namespace {

constexpr TStartPicture kAll[] = {
    TStartPicture::kLock,    TStartPicture::kDrive,    TStartPicture::kLockedDrive,
    TStartPicture::kStopped, TStartPicture::kRunning,  TStartPicture::kCopies,
    TStartPicture::kMail,    TStartPicture::kCalendar, TStartPicture::kComputer,
};

// The count of pixels something was drawn on.
int Painted(const QImage& image) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) count += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
  return count;
}

// Each picture of the status row is drawn at the device pixels of the ratio asked for
// (a 16-pixel picture has 32 of its own at 200 %, not 16 blown up), draws something, and
// no two look alike.
TEST(StartPicturesTest, EachPictureIsDrawnAtTheDevicePixelsOfTheRatio) {
  for (const qreal ratio : {1.0, 1.5, 2.0}) {
    QSet<QByteArray> looks;
    for (const TStartPicture kind : kAll) {
      const QIcon icon = StartPicture(kind);
      EXPECT_TRUE(icon.availableSizes().isEmpty()) << "a size named would be blown up";
      const QPixmap picture = icon.pixmap(QSize(16, 16), ratio);
      const int side = qRound(16 * ratio);
      EXPECT_EQ(picture.size(), QSize(side, side)) << ratio;
      EXPECT_EQ(picture.devicePixelRatio(), ratio);
      const QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
      EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << "the corner stays transparent";
      EXPECT_GT(Painted(image), side * side / 5) << static_cast<int>(kind);
      looks << QByteArray(reinterpret_cast<const char*>(image.constBits()),
                          static_cast<qsizetype>(image.sizeInBytes()));
    }
    EXPECT_EQ(looks.size(), static_cast<qsizetype>(std::size(kAll))) << ratio;
  }
}

// The view's images by their places: none has no picture, each other one its own.
TEST(StartPicturesTest, EachImageOfTheViewHasItsOwnPicture) {
  EXPECT_TRUE(StartImagePicture(TStartImage::kNone).isNull());
  const auto bytes = [](const QIcon& icon) {
    const QImage image = icon.pixmap(QSize(16, 16), 1.0).toImage();
    return QByteArray(reinterpret_cast<const char*>(image.constBits()),
                      static_cast<qsizetype>(image.sizeInBytes()));
  };
  const std::pair<TStartImage, TStartPicture> kCases[] = {
      {TStartImage::kEncrypt, TStartPicture::kLock},
      {TStartImage::kCompress, TStartPicture::kDrive},
      {TStartImage::kCompressEncrypt, TStartPicture::kLockedDrive},
      {TStartImage::kScheduleInactive, TStartPicture::kStopped},
      {TStartImage::kScheduleActive, TStartPicture::kRunning},
  };
  for (const auto& [image, picture] : kCases)
    EXPECT_EQ(bytes(StartImagePicture(image)), bytes(StartPicture(picture)))
        << static_cast<int>(image);
}

}  // namespace
