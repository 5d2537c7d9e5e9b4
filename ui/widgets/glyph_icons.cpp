/*
 * Paints each mark with vector strokes inside a function handed to DrawnIcon, so colour and shape
 * are worked out when it runs.
 */
#include "ui/widgets/glyph_icons.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QPolygonF>

#include "ui/widgets/drawn_icon.h"

namespace {

void DrawGlyph(QPainter& p, TGlyph glyph) {
  // The palette of the moment: a change of look repaints the button with the new one.
  const QColor ink = QGuiApplication::palette().color(QPalette::Active, QPalette::ButtonText);
  // Round caps add half the pen width at each end: the bar from 8 to 24 covers 6 to 26.
  p.setPen(QPen(ink, 4, Qt::SolidLine, Qt::RoundCap));
  switch (glyph) {
    case TGlyph::kClose:
      p.drawLine(QPointF(8, 8), QPointF(24, 24));
      p.drawLine(QPointF(24, 8), QPointF(8, 24));
      break;
    case TGlyph::kMinimize:
      p.drawLine(QPointF(8, 24), QPointF(24, 24));
      break;
    case TGlyph::kRun:
      // Without a pen the triangle keeps its exact corners.
      p.setPen(Qt::NoPen);
      p.setBrush(ink);
      p.drawPolygon(QPolygonF({QPointF(10, 6), QPointF(26, 16), QPointF(10, 26)}));
      break;
  }
}

}  // namespace

QIcon GlyphIcon(TGlyph glyph) {
  return DrawnIcon([glyph](QPainter& p) { DrawGlyph(p, glyph); });
}
