#pragma once
// The size and place of the information window: a text of several lines beside a
// picture, sized to the text, with a button row below, opened at a point of the screen
// (usually beside the notification area) or at the screen's centre. Pixels are Qt's
// device-independent pixels, so the margins need no further scaling. Pure; any thread.
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

// The height of the button row below the text.
inline constexpr int kInfoButtonPanelHeight = 51;
// The space between the text and the button row.
inline constexpr int kInfoBottomGap = 15;
// The margin around the text.
inline constexpr int kInfoMargin = 10;

struct TInfoTextMetrics {
  int Lines = 1;            // lines of the text (CR LF or LF separated)
  int WidestLine = 0;       // width of the widest line
  int LineHeight = 0;       // the font's height * 12 / 10, rounded
  QPoint TextTopLeft;       // where the text starts in the window
  int DefaultWidth = 0;     // the window's design width: the least width
  bool StatusLine = false;  // room for one status line below the text
};

// The height of the text's own area: a margin and one line height per line.
int InfoTextHeight(const TInfoTextMetrics& m);
// The client size: the design width or the widest line with its margins, whichever is
// larger; the text, the status line when asked for, the gap and the button row high.
QSize InfoDialogClientSize(const TInfoTextMetrics& m);
// The bottom-right corner of the information window beside the desktop's panel
// (ui/taskbar_position.h): with the panel at the left edge the work area's bottom-left
// corner moved by (50, -50), at the top edge its top-right corner moved by (50, 50),
// elsewhere or without a panel its bottom-right corner moved by (-50, -50). The window
// is then fitted into the work area (InfoDialogPosition).
QPoint InfoAnchor(int taskbarEdge, const QRect& workArea);
// The top-left corner of a window of frame size: the centre of screen when both
// coordinates of pos are negative; else pos is the top-left corner (the bottom-right
// one with bottomRight), and the window is then kept inside the work area nearest its
// top-left corner.
QPoint InfoDialogPosition(const QList<QRect>& workAreas, const QRect& screen, const QSize& frame,
                          const QPoint& pos, bool bottomRight);
