/*
 * Computes the information window's size from its text metrics, and its place on the screen.
 * InfoAnchor may give a point outside the work area; InfoDialogPosition takes such a point and
 * moves the window back inside.
 */
#include "ui/info_dialog_layout.h"

#include <algorithm>

#include "ui/taskbar_position.h"
#include "ui/window_placement.h"

int InfoTextHeight(const TInfoTextMetrics& m) { return kInfoMargin + m.Lines * m.LineHeight; }

QSize InfoDialogClientSize(const TInfoTextMetrics& m) {
  const int width = std::max(m.DefaultWidth, m.WidestLine + m.TextTopLeft.x() + 2 * kInfoMargin);
  int height = kInfoBottomGap + kInfoButtonPanelHeight + m.TextTopLeft.y() + InfoTextHeight(m);
  if (m.StatusLine) height += m.LineHeight + kInfoMargin;
  return {width, height};
}

QPoint InfoDialogPosition(const QList<QRect>& workAreas, const QRect& screen, const QSize& frame,
                          const QPoint& pos, bool bottomRight) {
  if (pos.x() < 0 && pos.y() < 0)
    return {screen.x() + (screen.width() - frame.width()) / 2,
            screen.y() + (screen.height() - frame.height()) / 2};
  QPoint topLeft = pos;
  // The shift comes first because both the choice of work area and the fit go by the top-left
  // corner.
  if (bottomRight) topLeft -= QPoint(frame.width(), frame.height());
  const QRect area = NearestWorkArea(workAreas, topLeft);
  if (area.isEmpty()) return topLeft;
  return FitIntoWorkArea(area, QRect(topLeft, frame));
}

QPoint InfoAnchor(int taskbarEdge, const QRect& workArea) {
  // QRect::right() is x + width - 1, so the true edge is summed here.
  const int right = workArea.x() + workArea.width();
  const int bottom = workArea.y() + workArea.height();
  if (taskbarEdge == tbLeft) return {workArea.x() + 50, bottom - 50};
  if (taskbarEdge == tbTop) return {right + 50, workArea.y() + 50};
  return {right - 50, bottom - 50};
}
