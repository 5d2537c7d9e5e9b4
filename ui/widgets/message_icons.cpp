/*
 * Draws the four message signs with QPainter calls. MessageIcon() wraps DrawSign() in an icon that
 * paints on demand, and MessagePixmap() renders that same icon for one widget. Information,
 * question and error share the disc as their ground, while the warning has a triangle. The
 * coordinates of the shapes fit a square of 32 units.
 */
#include "ui/widgets/message_icons.h"

#include <QPainter>
#include <QPainterPath>

#include "ui/widgets/drawn_icon.h"

namespace {

// Fixed colours, not the palette's: each sign reads the same in the light and the dark
// look, white (or near black on amber) on a saturated ground.
const QColor kSignBlue(0x1f, 0x6f, 0xc5);
const QColor kErrorRed(0xc6, 0x28, 0x28);
const QColor kWarningAmber(0xf2, 0xb1, 0x1b);
const QColor kWarningInk(0x3a, 0x2a, 0x00);

// The outline is centred on the ellipse's edge, so with a pen 1 wide the disc spans 0.5 to 31.5.
void DrawDisc(QPainter& p, const QColor& ground) {
  p.setPen(QPen(ground.darker(130), 1));
  p.setBrush(ground);
  p.drawEllipse(QRectF(1, 1, 30, 30));
}

void DrawInformation(QPainter& p) {
  DrawDisc(p, kSignBlue);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawEllipse(QRectF(13.5, 6.5, 5, 5));
  p.drawRoundedRect(QRectF(13.75, 13.5, 4.5, 12.5), 1.5, 1.5);
}

void DrawQuestion(QPainter& p) {
  DrawDisc(p, kSignBlue);
  QPainterPath hook;
  hook.moveTo(11, 12.5);
  hook.cubicTo(11, 6.5, 21, 6.5, 21, 12);
  hook.cubicTo(21, 15.5, 16, 16, 16, 19.5);
  p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  p.drawPath(hook);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  // The hook ends at 19.5 and its round cap adds 2, so the stroke stops at 21.5, one unit above
  // the dot.
  p.drawEllipse(QRectF(13.5, 22.5, 5, 5));
}

void DrawError(QPainter& p) {
  DrawDisc(p, kErrorRed);
  p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(10.5, 10.5), QPointF(21.5, 21.5));
  p.drawLine(QPointF(21.5, 10.5), QPointF(10.5, 21.5));
}

void DrawWarning(QPainter& p) {
  QPainterPath triangle;
  triangle.moveTo(16, 2);
  triangle.lineTo(31, 29);
  triangle.lineTo(1, 29);
  triangle.closeSubpath();
  p.setPen(QPen(kWarningAmber.darker(140), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(kWarningAmber);
  p.drawPath(triangle);
  p.setPen(Qt::NoPen);
  p.setBrush(kWarningInk);
  p.drawRoundedRect(QRectF(14, 9.5, 4, 11), 1.5, 1.5);
  p.drawEllipse(QRectF(14, 22, 4, 4));
}

void DrawSign(QPainter& p, TMsgIcon kind) {
  switch (kind) {
    case TMsgIcon::Information:
      DrawInformation(p);
      break;
    case TMsgIcon::Question:
      DrawQuestion(p);
      break;
    case TMsgIcon::Error:
      DrawError(p);
      break;
    case TMsgIcon::Warning:
      DrawWarning(p);
      break;
    case TMsgIcon::None:
      break;
  }
}

}  // namespace

QIcon MessageIcon(TMsgIcon kind) {
  if (kind == TMsgIcon::None) return {};
  // The kind is captured by value because the icon keeps the function after this call has
  // returned.
  return DrawnIcon([kind](QPainter& p) { DrawSign(p, kind); });
}

QPixmap MessagePixmap(TMsgIcon kind, int size, const QWidget& widget) {
  return DrawnPixmap(MessageIcon(kind), size, widget);
}
