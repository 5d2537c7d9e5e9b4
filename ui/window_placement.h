#pragma once
// Where a window goes: at a point or centred over its owner, and always inside the work
// area of the monitor nearest its top-left corner, so that a position saved on a
// monitor that is gone brings the window back onto one that is there. Pixels are Qt's
// device-independent pixels. Pure functions; any thread.
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

// "No position": the window is centred over the main window.
inline constexpr QPoint DefaultPos(-1, -1);

// The distances a fitted window keeps from the work area's edges.
inline constexpr int kFitMarginRight = 20;
inline constexpr int kFitMarginBottom = 30;
inline constexpr int kFitMarginLeftTop = 20;

// The work area that contains point, else the one nearest to it; an empty rectangle
// when there is no monitor at all.
QRect NearestWorkArea(const QList<QRect>& workAreas, const QPoint& point);

// The top-left corner that moves window inside workArea: a window past the right
// edge ends kFitMarginRight before it, then one left of the left edge starts
// kFitMarginLeftTop inside; likewise below (kFitMarginBottom) and above.
QPoint FitIntoWorkArea(const QRect& workArea, const QRect& window);

// The top-left corner of a window of size placed at pos (its bottom edge at pos.y()
// when above), or centred over owner when a coordinate of pos is negative, then fitted
// into the work area nearest that corner.
QPoint PlaceRect(const QList<QRect>& workAreas, const QRect& owner, const QSize& size,
                 const QPoint& pos, bool above = false);
