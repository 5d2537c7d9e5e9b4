/*
 * Makes a QIcon out of a drawing function. QIcon calls the engine's paint or pixmap for the size
 * it needs, and both end in the same drawing code, scaled from the square of kDrawnUnits.
 */
#include "ui/widgets/drawn_icon.h"

#include <QIconEngine>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <utility>

namespace {

class TDrawnIconEngine final : public QIconEngine {
 public:
  explicit TDrawnIconEngine(TDrawPicture draw) : m_draw(std::move(draw)) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
    const qreal side = std::min(rect.width(), rect.height());
    if (side <= 0) return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Centres the square in a rectangle that is not one. For 64 by 48, side is 48, the offset is 8
    // across and 0 down, and the scale is 48 / 32 = 1.5.
    painter->translate(rect.x() + (rect.width() - side) / 2, rect.y() + (rect.height() - side) / 2);
    painter->scale(side / kDrawnUnits, side / kDrawnUnits);
    if (mode == QIcon::Disabled) painter->setOpacity(0.45);
    m_draw(*painter);
    painter->restore();
  }

  // Qt asks for the device pixels the screen shows (the logical size times the screen's
  // ratio) and marks the ratio on the picture itself.
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    QPixmap picture(size);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    paint(&painter, QRect(QPoint(0, 0), size), mode, state);
    return picture;
  }

  QIconEngine* clone() const override { return new TDrawnIconEngine(m_draw); }
  QString key() const override { return QStringLiteral("KvDrawnIcon"); }

 private:
  TDrawPicture m_draw;
};

}  // namespace

// The icon takes ownership of the engine.
QIcon DrawnIcon(TDrawPicture draw) { return QIcon(new TDrawnIconEngine(std::move(draw))); }

QPixmap DrawnPixmap(const QIcon& icon, int size, const QWidget& widget) {
  return icon.pixmap(QSize(size, size), widget.devicePixelRatioF());
}
