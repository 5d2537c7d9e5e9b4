#pragma once
// What the round countdown indicator shows: an angle that fills clockwise from
// 12 o'clock as the interval passes, with the two colours changing roles after each
// full turn. The control that paints it uses these numbers. Pure, one thread.
#include <cstdint>

class TClkProgressState final {
 public:
  // Angle 0, the disc in the fore colour, Interval 100.
  TClkProgressState() = default;

  void SetInterval(int interval) { m_interval = interval > 0 ? interval : 1; }
  // Angle * Interval / 360, rounded.
  int Position() const;
  // The angle becomes value * 360 / Interval, rounded; true when it changed (the
  // control repaints).
  bool SetPosition(int value);
  // Angle 0 and the disc in the fore colour.
  void Reset();

  int Angle() const { return m_angle; }

  // The first step of each paint: an angle of a full turn or more starts again at 0
  // and the colours change roles.
  void NormalizeForPaint();

  // The colour (true: the fore colour) of the whole disc painted first (none at
  // angle 0), and of the pie of the part not yet passed painted over it.
  bool DiscIsFore() const { return m_toggle; }
  bool PieIsFore() const { return !m_toggle; }

  // The largest odd number below height: the disc spans (1, 1) to (D, D).
  static int DiscSize(int height);

 private:
  int m_angle = 0;
  int m_interval = 100;
  bool m_toggle = true;
};
