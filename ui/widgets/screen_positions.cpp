/*
 * Turns a control's corners into screen coordinates, adds the offset, and derives the panel's
 * place from the primary screen's full and available areas.
 */
#include "ui/widgets/screen_positions.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

QPoint GetCursorPoint() { return QCursor::pos(); }
QPoint CursorPosOffset(const QPoint& offset) { return QCursor::pos() + offset; }

QPoint TopLeftPos(const QWidget& control, const QPoint& offset) {
  return control.mapToGlobal(QPoint(0, 0)) + offset;
}
QPoint TopRightPos(const QWidget& control, const QPoint& offset) {
  // Uses the full width, not width - 1: for a control 100 wide the point is x = 100, just past its
  // last pixel. The bottom corners do the same with the height.
  return control.mapToGlobal(QPoint(control.width(), 0)) + offset;
}
QPoint BottomLeftPos(const QWidget& control, const QPoint& offset) {
  return control.mapToGlobal(QPoint(0, control.height())) + offset;
}
QPoint BottomRightPos(const QWidget& control, const QPoint& offset) {
  return control.mapToGlobal(QPoint(control.width(), control.height())) + offset;
}

TTaskbarPos GetTaskbarPos() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return {};
  return TaskbarPosOf(screen->geometry(), screen->availableGeometry());
}
