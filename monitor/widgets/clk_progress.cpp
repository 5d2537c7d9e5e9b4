#include "monitor/widgets/clk_progress.h"

#include <QPainter>

TClkProgress::TClkProgress(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("ClkProgress"));
  setFixedSize(26, 26);
}

void TClkProgress::SetPosition(int value) {
  if (m_state.SetPosition(value)) update();
}

void TClkProgress::Reset() {
  m_state.Reset();
  update();
}

void TClkProgress::SetColors(const QColor& back, const QColor& fore) {
  if (back == m_back && fore == m_fore) return;
  m_back = back;
  m_fore = fore;
  update();
}

QColor TClkProgress::FromBgr(std::uint32_t bgr) {
  return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

void TClkProgress::paintEvent(QPaintEvent*) {
  m_state.NormalizeForPaint();
  QPainter p(this);
  const int h = height();
  const QPalette& pal = palette();
  // The face: a flat circle.
  p.setPen(pal.color(QPalette::Dark));
  p.setBrush(pal.color(QPalette::Button));
  p.drawEllipse(0, 0, h - 1, h - 1);
  // The disc spans (1, 1) to (D, D); the passed part is painted whole first, then the
  // part not yet passed, from 12 o'clock counter-clockwise to the rim point.
  const int d = TClkProgressState::DiscSize(h);
  const QRect disc(1, 1, d - 1, d - 1);
  p.setPen(Qt::NoPen);
  const int angle = m_state.Angle();
  if (angle > 0) {
    p.setBrush(m_state.DiscIsFore() ? m_fore : m_back);
    p.drawEllipse(disc);
  }
  p.setBrush(m_state.PieIsFore() ? m_fore : m_back);
  if (angle == 0)
    p.drawEllipse(disc);
  else
    p.drawPie(disc, 90 * 16, (360 - angle) * 16);
}
