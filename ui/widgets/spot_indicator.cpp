/*
 * Paints a filled circle centred in the widget, as large as the shorter side allows. The setters
 * only store a value and ask for an update; paintEvent reads them all when it draws.
 */
#include "ui/widgets/spot_indicator.h"

#include <QPainter>

TSpotIndicator::TSpotIndicator(QWidget* parent) : QWidget(parent) {}

void TSpotIndicator::setOn(bool on) {
  m_on = on;
  update();
}

void TSpotIndicator::setColors(const QColor& on, const QColor& off) {
  m_onColor = on;
  m_offColor = off;
  update();
}

void TSpotIndicator::setBorderWidth(int width) {
  m_border = width;
  update();
}

void TSpotIndicator::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const int side = std::min(width(), height());
  // In a 30 by 16 widget with border 2, side is 16 and the spot starts at (9, 2), 12 across. The
  // pen is centred on the outline, so its outer half still fits.
  const QRectF spot((width() - side) / 2.0 + m_border, (height() - side) / 2.0 + m_border,
                    side - 2.0 * m_border, side - 2.0 * m_border);
  if (m_border > 0)
    painter.setPen(QPen(palette().color(QPalette::WindowText), m_border));
  else
    painter.setPen(Qt::NoPen);
  painter.setBrush(m_on ? m_onColor : m_offColor);
  painter.drawEllipse(spot);
}
