#include "ui/widgets/lamp.h"

#include <QPainter>
#include <algorithm>

TLamp::TLamp(QWidget* parent) : QWidget(parent) { resize(16, 16); }

void TLamp::SetLightOn(bool on) {
  m_on = on;
  update();
}

void TLamp::SetColors(const QColor& on, const QColor& off) {
  m_onColor = on;
  m_offColor = off;
  update();
}

void TLamp::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // A whole disc in the middle of whatever room a layout gives: a row taller than the
  // lamp is wide had cut it to a half disc.
  const int side = std::min(width(), height());
  painter.setPen(QColor(128, 128, 128));
  painter.setBrush(m_on ? m_onColor : m_offColor);
  painter.drawEllipse((width() - side) / 2, (height() - side) / 2, side - 1, side - 1);
}
