#pragma once
// Screen positions that the suite's windows ask for: the corners of a control in
// screen coordinates (a top-level window: its own corners), moved by an offset, the
// mouse cursor, and where the desktop's panel stands. Main thread only.
#include <QPoint>

#include "ui/taskbar_position.h"

class QWidget;

QPoint GetCursorPoint();
QPoint CursorPosOffset(const QPoint& offset);
QPoint TopLeftPos(const QWidget& control, const QPoint& offset = {});
QPoint TopRightPos(const QWidget& control, const QPoint& offset = {});
QPoint BottomLeftPos(const QWidget& control, const QPoint& offset = {});
QPoint BottomRightPos(const QWidget& control, const QPoint& offset = {});

// The panel of the primary monitor: its edge and strip; tbNone without a monitor or
// when the work area is the whole screen.
TTaskbarPos GetTaskbarPos();
