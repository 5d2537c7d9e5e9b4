#pragma once
// Where the start-immediately dialog opens: its bottom-right corner 20 pixels left of
// and above the point the user clicked, yet at least 10 pixels inside the left and top
// edges of the work area. Pure; any thread.
#include <QPoint>
#include <QRect>
#include <QSize>

QPoint StartImmPosition(const QPoint& pos, const QSize& size, const QRect& workArea);
