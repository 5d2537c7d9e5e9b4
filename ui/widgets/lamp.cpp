#include "ui/widgets/lamp.h"

#include <QPainter>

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
  const int side = height();
  painter.setPen(QColor(128, 128, 128));
  painter.setBrush(m_on ? m_onColor : m_offColor);
  painter.drawEllipse(0, 0, side - 1, side - 1);
}
