/*
 * Stores the numbers behind a painted progress bar and turns them into rectangles at each repaint.
 * A change of style goes through Reset to Start or Stop, and both end in SetProgressStatus, which
 * switches the timer. Step is reached from the timer or from Nudge; it moves m_current, emits
 * Incremented and asks for a repaint. paintEvent then draws from m_position in npsNormal and from
 * m_current in the two moving styles.
 */
#include "ui/widgets/new_progress_bar.h"

#include <QPainter>

#include "ui/progress_geometry.h"

TNewProgressBar::TNewProgressBar(QWidget* parent) : QWidget(parent) {
  resize(151, 11);
  // Read from the palette once, here; the transparent background is looked up again at each paint.
  m_backColor = palette().color(QPalette::Button);
  m_timer.setInterval(10);
  connect(&m_timer, &QTimer::timeout, this, &TNewProgressBar::Step);
}

void TNewProgressBar::SetMin(int min) {
  m_min = min;
  update();
}

void TNewProgressBar::SetMax(int max) {
  m_max = max;
  update();
}

void TNewProgressBar::SetPosition(int position) {
  m_position = position;
  update();
}

void TNewProgressBar::SetStyle(TNewProgressBarStyle style) {
  // Setting the current style again must not send a running block back to its start.
  if (style == m_style) return;
  m_style = style;
  Reset();
}

void TNewProgressBar::SetBarColor(const QColor& color) {
  m_barColor = color;
  update();
}

void TNewProgressBar::SetBackColor(const QColor& color) {
  m_backColor = color;
  update();
}

void TNewProgressBar::SetTransparent(bool transparent) {
  m_transparent = transparent;
  update();
}

void TNewProgressBar::SetFlat(bool flat) {
  m_flat = flat;
  update();
}

void TNewProgressBar::SetBorder(int border) {
  m_border = border;
  update();
}

void TNewProgressBar::SetBarWidth(int width) {
  m_barWidth = width;
  update();
}

void TNewProgressBar::SetInterval(int ms) {
  if (ms != m_timer.interval()) m_timer.setInterval(ms);
}

void TNewProgressBar::Reset() {
  switch (m_style) {
    case TNewProgressBarStyle::npsNormal:
      m_position = 0;
      Stop();
      break;
    case TNewProgressBarStyle::npsReverse:
      m_current = 0;
      m_forward = true;
      Start();
      break;
    case TNewProgressBarStyle::npsContinuous:
      // A tenth of the block width: 5 pixels for the default 50.
      m_current = m_barWidth / 10;
      Start();
      break;
  }
  update();
}

void TNewProgressBar::SetProgressStatus(TProgressStatus status) {
  // Pause leaves m_status alone, so Start during a pause returns here and the timer stays halted
  // until Pause(false).
  if (status == m_status) return;
  m_status = status;
  if (status == TProgressStatus::psOn)
    m_timer.start();
  else
    m_timer.stop();
  if (status == TProgressStatus::psNudge) m_nudges = 0;
  update();
}

void TNewProgressBar::Pause(bool paused) {
  if (paused)
    m_timer.stop();
  else
    m_timer.start();
}

void TNewProgressBar::Nudge() {
  if (m_status != TProgressStatus::psNudge) return;
  // With an interval of 10, calls 1 to 10 return here; the eleventh raises the count to 11, clears
  // it and steps.
  if (++m_nudges <= m_timer.interval()) return;
  m_nudges = 0;
  Step();
}

void TNewProgressBar::Step() {
  // In npsNormal a step moves only m_current, which is not painted there; the filled share follows
  // m_position.
  if (m_style == TNewProgressBarStyle::npsReverse)
    StepReverse(width(), m_barWidth, Increment, m_current, m_forward);
  else if (m_style == TNewProgressBarStyle::npsContinuous)
    StepContinuous(width(), m_barWidth, Increment, m_current);
  else
    m_current += Increment;
  Q_EMIT Incremented();
  update();
}

void TNewProgressBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const int w = width();
  const int h = height();
  painter.fillRect(rect(), m_transparent ? palette().color(QPalette::Window) : m_backColor);
  painter.setPen(palette().color(QPalette::Mid));
  // A one-pixel pen draws one pixel beyond the given width and height, hence the - 1.
  painter.drawRect(0, 0, w - 1, h - 1);
  // Drawn after the frame, because these lines cover its right and bottom edges.
  if (!m_flat) {
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(w - 1, 0, w - 1, h - 1);
    painter.drawLine(w - 1, h - 1, 0, h - 1);
  }
  const int inset = ProgressInset(h, m_border);
  QRect bar;
  switch (m_style) {
    case TNewProgressBarStyle::npsNormal:
      bar = NormalFill(w, h, inset, m_position, m_min, m_max);
      break;
    case TNewProgressBarStyle::npsReverse:
      bar = ReverseBlock(w, h, inset, m_barWidth, m_current, m_forward);
      break;
    case TNewProgressBarStyle::npsContinuous:
      bar = ContinuousBlock(w, h, inset, m_barWidth, m_current);
      break;
  }
  if (!bar.isEmpty()) painter.fillRect(bar, m_barColor);
}
