/*
 * Builds the four strips between screen and work area and returns the deepest one.
 */
#include "ui/taskbar_position.h"

TTaskbarPos TaskbarPosOf(const QRect& screen, const QRect& workArea) {
  // A work area reaching outside the screen would give strips of negative size.
  if (!screen.contains(workArea)) return {};
  const struct {
    int edge;
    QRect strip;
  } strips[] = {
      {tbTop, QRect(screen.left(), screen.top(), screen.width(), workArea.top() - screen.top())},
      {tbBottom, QRect(screen.left(), workArea.bottom() + 1, screen.width(),
                       screen.bottom() - workArea.bottom())},
      {tbLeft,
       QRect(screen.left(), screen.top(), workArea.left() - screen.left(), screen.height())},
      {tbRight, QRect(workArea.right() + 1, screen.top(), screen.right() - workArea.right(),
                      screen.height())},
  };
  TTaskbarPos pos;
  int widest = 0;
  for (const auto& s : strips) {
    const int depth = s.edge == tbTop || s.edge == tbBottom ? s.strip.height() : s.strip.width();
    // Strips of depth 0 never win, and among equal depths the first in the order top, bottom,
    // left, right stays.
    if (depth <= widest) continue;
    widest = depth;
    pos = {s.edge, s.strip};
  }
  return pos;
}
