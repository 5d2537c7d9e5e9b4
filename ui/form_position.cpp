#include "ui/form_position.h"

namespace {

// The distances of the stored-position rules from the work area's edges.
constexpr int kInset = 50;
constexpr int kRoom = 100;

// The monitor whose screen holds point; the primary (first) one when none does.
const TMonitorArea& MonitorAt(const QList<TMonitorArea>& monitors, const QPoint& point) {
  for (const TMonitorArea& m : monitors)
    if (m.Bounds.contains(point)) return m;
  return monitors.front();
}

// One axis of the rules: the bounded size (shrunk by shrinkTo below the area's extent
// when it exceeds extent - kRoom) and the start of the window on that axis.
int BoundAxis(int start, int& size, int areaStart, int extent, int shrinkTo) {
  if (size > extent - kRoom) size = extent - shrinkTo;
  const int areaEnd = areaStart + extent;
  if (start + size > areaEnd) start = areaEnd - size - kInset;
  return start > areaStart ? start : areaStart + kInset;
}

}  // namespace

TFormPlace PlaceByFormPos(TFormPos& pos, const QList<TMonitorArea>& monitors, int monitorDpi) {
  if (monitors.isEmpty()) return {QPoint(), false};
  const bool single = monitors.size() == 1;
  const QPoint stored = single ? QPoint(pos.xprim, pos.yprim) : QPoint(pos.xmult, pos.ymult);
  const QRect area = (single ? monitors.front() : MonitorAt(monitors, stored)).WorkArea;
  // The width shrinks to 50 below the area's width, the height to 100 below its height.
  const int x = BoundAxis(stored.x(), pos.w, area.left(), area.width(), kInset);
  const int y = BoundAxis(stored.y(), pos.h, area.top(), area.height(), kRoom);
  return {QPoint(x, y), pos.dpi == monitorDpi};
}

void StoreFormPos(TFormPos& pos, const QPoint& topLeft, const QSize& client, int monitorCount) {
  if (monitorCount == 1) {
    pos.xprim = topLeft.x();
    pos.yprim = topLeft.y();
  } else {
    pos.xmult = topLeft.x();
    pos.ymult = topLeft.y();
  }
  pos.w = client.width();
  pos.h = client.height();
}
