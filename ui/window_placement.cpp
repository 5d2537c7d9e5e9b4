/*
 * Computes window positions from plain rectangles. PlaceRect first finds the wished corner, picks
 * the work area nearest to it and then shifts the window into that area.
 */
#include "ui/window_placement.h"

#include <limits>

namespace {

qint64 SquaredDistance(const QRect& r, const QPoint& p) {
  const qint64 dx =
      p.x() < r.left() ? r.left() - p.x() : (p.x() > r.right() ? p.x() - r.right() : 0);
  const qint64 dy =
      p.y() < r.top() ? r.top() - p.y() : (p.y() > r.bottom() ? p.y() - r.bottom() : 0);
  // The squares are taken in 64 bits, and the root is not needed to compare distances.
  return dx * dx + dy * dy;
}

}  // namespace

QRect NearestWorkArea(const QList<QRect>& workAreas, const QPoint& point) {
  QRect best;
  qint64 bestDistance = std::numeric_limits<qint64>::max();
  for (const QRect& r : workAreas) {
    const qint64 d = SquaredDistance(r, point);
    // Of two equally near areas the first in the list wins.
    if (d < bestDistance) {
      bestDistance = d;
      best = r;
    }
  }
  return best;
}

QPoint FitIntoWorkArea(const QRect& workArea, const QRect& window) {
  int left = window.left();
  int top = window.top();
  // QRect::right() is one less than left plus width, so the edge is computed here: a window ending
  // exactly at 1920 stays.
  const int right = workArea.left() + workArea.width();
  const int bottom = workArea.top() + workArea.height();
  if (left + window.width() > right) left = right - window.width() - kFitMarginRight;
  // The left edge is checked last, so a window wider than the area shows its left side: 2000 wide
  // in 1920 first gives -100, then 20.
  if (left < workArea.left()) left = workArea.left() + kFitMarginLeftTop;
  if (top + window.height() > bottom) top = bottom - window.height() - kFitMarginBottom;
  if (top < workArea.top()) top = workArea.top() + kFitMarginLeftTop;
  return {left, top};
}

QPoint PlaceRect(const QList<QRect>& workAreas, const QRect& owner, const QSize& size,
                 const QPoint& pos, bool above) {
  QPoint corner;
  if (pos.x() < 0 || pos.y() < 0) {
    corner = QPoint(owner.x() + (owner.width() - size.width()) / 2,
                    owner.y() + (owner.height() - size.height()) / 2);
  } else {
    corner = above ? QPoint(pos.x(), pos.y() - size.height()) : pos;
  }
  const QRect area = NearestWorkArea(workAreas, corner);
  if (area.isEmpty()) return corner;
  return FitIntoWorkArea(area, QRect(corner, size));
}
