/*
 * Converts between elapsed interval and clock angle in whole numbers.
 */
#include "monitor/clk_progress_state.h"

namespace {
// a * b / c rounded half away from zero, in 64 bits.
int MulDivRound(int a, int b, int c) {
  // Half the divisor is added before dividing: 33 of 100 gives (11880 + 50) / 100 = 119 degrees.
  const long long product = static_cast<long long>(a) * b;
  const long long half = c / 2;
  return static_cast<int>(product >= 0 ? (product + half) / c : (product - half) / c);
}
}  // namespace

int TClkProgressState::Position() const { return MulDivRound(m_angle, m_interval, 360); }

bool TClkProgressState::SetPosition(int value) {
  const int angle = MulDivRound(value, 360, m_interval);
  // A step too small to move the rounded angle needs no repaint.
  if (angle == m_angle) return false;
  m_angle = angle;
  return true;
}

void TClkProgressState::Reset() {
  m_angle = 0;
  m_toggle = true;
}

void TClkProgressState::NormalizeForPaint() {
  if (m_angle < 360) return;
  m_angle = 0;
  m_toggle = !m_toggle;
}

int TClkProgressState::DiscSize(int height) {
  // Heights 20 and 21 both give 19.
  const int below = height - 1;
  return below % 2 == 1 ? below : below - 1;
}
