/*
 * Paints a score as a coloured bar in layers, each covering part of the one before: a gradient
 * over the full width, the background over the share not reached, then frame and text. The widget
 * only keeps the score and repaints through the free function, which can serve another painter
 * too.
 */
#include "ui/widgets/quality_bar.h"

#include <QPainter>
#include <cmath>

namespace {

// Without steps the start colour is returned, which avoids a division by zero: a bar one pixel
// wide has half = 0.
int Mix(int from, int to, int step, int steps) {
  return steps == 0
             ? from
             : static_cast<int>(std::lround(from + step * static_cast<double>(to - from) / steps));
}

QColor Between(const QColor& a, const QColor& b, int step, int steps) {
  return {Mix(a.red(), b.red(), step, steps), Mix(a.green(), b.green(), step, steps),
          Mix(a.blue(), b.blue(), step, steps)};
}

}  // namespace

void DrawQualityBar(QPainter& painter, const QRect& rect, int score, const QColor& background) {
  const int w = rect.width();
  const int half = w / 2;
  const QColor red(255, 0, 0), yellow(255, 255, 0), green(0, 128, 0);
  // With w = 160, half is 80; column 40 mixes red and yellow to (255, 128, 0).
  for (int c = 0; c < w; ++c) {
    const QColor colour =
        c <= half ? Between(red, yellow, c, half) : Between(yellow, green, c - half, w - half);
    painter.setPen(colour);
    painter.drawLine(rect.left() + c, rect.top(), rect.left() + c, rect.bottom());
  }
  const int filled = static_cast<int>(std::lround(w * score / 100.0));
  painter.fillRect(QRect(rect.left() + filled, rect.top(), w - filled, rect.height()), background);
  painter.setPen(Qt::black);
  // drawRect's outline reaches one pixel beyond the rectangle's size, hence the -1.
  painter.drawRect(rect.adjusted(0, 0, -1, -1));
  painter.drawText(rect, Qt::AlignCenter, QString::number(score) + QLatin1Char('%'));
}

TQualityBar::TQualityBar(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("imgBar"));
}

void TQualityBar::setScore(int score) {
  m_score = score;
  update();
}

QSize TQualityBar::sizeHint() const { return {160, fontMetrics().height() + 6}; }

void TQualityBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  DrawQualityBar(painter, rect(), m_score, palette().color(QPalette::Window));
}
