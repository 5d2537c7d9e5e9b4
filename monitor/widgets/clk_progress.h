#pragma once
// The round countdown indicator of KvMon's window: a 26 x 26 clock face whose disc
// fills clockwise from 12 o'clock as the backup interval passes, the two colours
// changing roles after every full turn. The numbers come from TClkProgressState; this
// control only paints them. Main thread.
#include <QColor>
#include <QWidget>

#include "monitor/clk_progress_state.h"

class TClkProgress final : public QWidget {
  Q_OBJECT
 public:
  // 26 x 26, fore colour black, back colour white, angle 0.
  explicit TClkProgress(QWidget* parent = nullptr);

  void SetInterval(int interval) { m_state.SetInterval(interval); }
  // Repaints when the angle changes.
  void SetPosition(int value);
  void Reset();
  void SetColors(const QColor& back, const QColor& fore);
  const TClkProgressState& StateForTests() const { return m_state; }

  QSize sizeHint() const override { return {26, 26}; }

  // A colour given as 0xBBGGRR.
  static QColor FromBgr(std::uint32_t bgr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  TClkProgressState m_state;
  QColor m_fore = Qt::black;
  QColor m_back = Qt::white;
};
