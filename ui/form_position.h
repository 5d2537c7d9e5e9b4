#pragma once
// The arithmetic of stored window positions (TFormPos): where a window saved on one
// desktop comes back on today's monitors, and what is stored of a window. Sizes and
// positions are Qt's device-independent pixels. Pure functions; any thread.
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

#include "foundation/settings_types.h"

// The pixels per inch of a device-independent pixel: what the kit stores as
// TFormPos::dpi and compares a stored position with, whatever the screen's scale.
inline constexpr int kFormPosDpi = 96;

// A monitor: its whole screen and its work area (the screen without panels).
struct TMonitorArea {
  QRect Bounds;
  QRect WorkArea;
};

// Where a stored position puts a window.
struct TFormPlace {
  QPoint TopLeft;   // of the window's frame
  bool StoredSize;  // true: the client size becomes pos.w x pos.h; false: it is kept
};

// Places a window by pos on monitors (the first is the primary one): with one monitor
// at (xprim, yprim) on it; with several at (xmult, ymult) on the monitor whose screen
// holds that point, else on the primary one. Within that monitor's work area:
//  - a w beyond the area's width - 100 becomes the width - 50;
//  - a window whose right edge lies beyond the area moves left to end 50 before it;
//  - an h beyond the area's height - 100 becomes the height - 100;
//  - a window whose bottom edge lies beyond the area moves up to end 50 above it;
//  - a left or top edge not inside the area becomes that edge of the area + 50.
// pos.w and pos.h keep the bounded size. The stored size holds only when pos.dpi equals
// monitorDpi (a size stored at another density is dropped). Without monitors the
// window stays where it is (TopLeft is (0, 0), StoredSize false).
TFormPlace PlaceByFormPos(TFormPos& pos, const QList<TMonitorArea>& monitors, int monitorDpi);

// Stores a window with the frame's corner at topLeft and client size on a desktop of
// monitorCount monitors: the corner into (xprim, yprim) with one monitor, else into
// (xmult, ymult); the size into w and h. Nothing else of pos changes.
void StoreFormPos(TFormPos& pos, const QPoint& topLeft, const QSize& client, int monitorCount);
