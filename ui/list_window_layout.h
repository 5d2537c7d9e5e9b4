#pragma once
// The sizes and places of the small list windows: the pop-up list that drops down at a
// point, and the message list that stands in a corner of the work area while a run
// adds lines to it. Pure functions; pixels; any thread.
#include <QPoint>
#include <QRect>
#include <QSize>

// The corner (or the centre) where the message list stands.
enum class TStatusListPos {
  spCenter = 0,
  spTopLeft = 1,
  spTopRight = 2,
  spBottomLeft = 3,
  spBottomRight = 4
};

// The client size of the pop-up list: minWidth when it exceeds the widest entry + 11,
// else the widest entry + 22; requestedHeight when it is not 0 and smaller than the
// entries' height (the list then scrolls), else all entries + 6.
QSize PopupListSize(int minWidth, int widestEntry, int entryCount, int requestedHeight,
                    int itemHeight);

// The top-left corner of a window of size at pos in workArea, 5 pixels from the
// corner's edges, or centred.
QPoint StatusListCorner(TStatusListPos pos, const QRect& workArea, const QSize& size);
