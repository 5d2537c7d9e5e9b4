#include "ui/widgets/glyph_icons.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPalette>

namespace {

// The application's palette for the test's time, then the one before.
class TPaletteScope final {
 public:
  explicit TPaletteScope(const QPalette& palette) : m_before(QApplication::palette()) {
    QApplication::setPalette(palette);
  }
  ~TPaletteScope() { QApplication::setPalette(m_before); }

 private:
  QPalette m_before;
};

// Each mark takes the button text colour of the palette shown when it is drawn: black
// on the light look, near white on the dark one, where the style's black cross vanished.
// It is drawn at the device pixels of the ratio asked for.
TEST(GlyphIconsTest, MarksTakeTheButtonTextColourOfTheLook) {
  struct TMark {
    TGlyph glyph;
    QPointF inked;  // a point on the mark, in 32 units
  };
  const TMark kMarks[] = {
      {TGlyph::kClose, {16, 16}}, {TGlyph::kMinimize, {16, 24}}, {TGlyph::kRun, {16, 16}}};
  for (const QColor& ink : {QColor(Qt::black), QColor(230, 230, 230)}) {
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::ButtonText, ink);
    const TPaletteScope scope(palette);
    for (const TMark& mark : kMarks) {
      const QPixmap picture = GlyphIcon(mark.glyph).pixmap(QSize(16, 16), 2.0);
      ASSERT_EQ(picture.size(), QSize(32, 32));
      EXPECT_EQ(picture.devicePixelRatio(), 2.0);
      const QImage image = picture.toImage();
      const QColor shown = image.pixelColor(mark.inked.toPoint());
      EXPECT_EQ(shown.rgb(), ink.rgb()) << static_cast<int>(mark.glyph) << " on " << ink.red();
      EXPECT_EQ(shown.alpha(), 255);
      EXPECT_EQ(qAlpha(image.pixel(1, 1)), 0) << "the ground stays clear";
    }
  }
}

}  // namespace
