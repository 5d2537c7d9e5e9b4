#pragma once
// Where the desktop's panel (the taskbar) stands, read from a monitor's geometry and
// its work area: the strip of the screen that the work area leaves out. Pure; any
// thread.
#include <QRect>

// The edges, numbered as the suite stores them.
enum TTaskbarEdge : int { tbNone = -1, tbLeft = 0, tbTop = 1, tbRight = 2, tbBottom = 3 };

struct TTaskbarPos {
  int edge = tbNone;
  QRect rect;  // the panel's strip; empty without a panel
  bool operator==(const TTaskbarPos&) const = default;
};

// The widest strip between screen and workArea; tbNone when the work area is the
// whole screen (or lies outside it).
TTaskbarPos TaskbarPosOf(const QRect& screen, const QRect& workArea);
