/*
 * Puts a dialog up and left of a point, but never beyond the work area's left and top margins.
 */
#include "editor/start_imm_placement.h"

#include <algorithm>

QPoint StartImmPosition(const QPoint& pos, const QSize& size, const QRect& workArea) {
  constexpr int kGap = 20;
  constexpr int kInside = 10;
  return {std::max(pos.x() - size.width() - kGap, workArea.left() + kInside),
          std::max(pos.y() - size.height() - kGap, workArea.top() + kInside)};
}
