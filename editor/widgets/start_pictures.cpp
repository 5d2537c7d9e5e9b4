/*
 * Draws the status pictures with vector shapes. StartImagePicture turns an image of the view into
 * a picture, StartPicture wraps the drawing in an icon, and Draw picks the function that paints
 * it. The drawing functions set their own pen and brush before painting, so they do not rely on
 * what an earlier one left behind; shapes painted later cover earlier ones, which makes the order
 * inside a function matter.
 */
#include "editor/widgets/start_pictures.h"

#include <QPainter>
#include <QPainterPath>

#include "ui/widgets/drawn_icon.h"

namespace {

// Fixed colours with a darker outline, so that each picture stands out on a light and
// on a dark window alike. The pictures are laid out on 32 units and shown at 16 pixels:
// two units make a pixel at 100 %.
const QColor kMetal(0x9a, 0xa3, 0xad);
const QColor kMetalEdge(0x3e, 0x45, 0x4e);
const QColor kLamp(0x3c, 0xc2, 0x4a);
const QColor kBrass(0xe0, 0xa8, 0x00);
const QColor kBrassEdge(0x6a, 0x4c, 0x00);
const QColor kStopRed(0xc6, 0x28, 0x28);
const QColor kGoGreen(0x2e, 0x9d, 0x3a);
const QColor kPaper(0xf6, 0xf6, 0xf6);
const QColor kInk(0x3d, 0x5a, 0x80);
const QColor kScreen(0x3d, 0x8b, 0xe0);
const QColor kCase(0x4a, 0x50, 0x58);

// Sets the pen alone and leaves the brush to the caller. The default width of 1.5 units is three
// quarters of a pixel at 100 %.
void Outline(QPainter& p, const QColor& edge, qreal width = 1.5) {
  p.setPen(QPen(edge, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

void DrawDrive(QPainter& p) {
  Outline(p, kMetalEdge);
  p.setBrush(kMetal);
  p.drawRoundedRect(QRectF(2.5, 9.5, 27, 14), 3, 3);
  Outline(p, kMetalEdge, 2);
  p.drawLine(QPointF(7, 17.5), QPointF(17, 17.5));
  p.setPen(Qt::NoPen);
  p.setBrush(kLamp);
  p.drawEllipse(QRectF(21, 14.5, 5, 5));
}

void DrawLock(QPainter& p) {
  Outline(p, kBrassEdge, 3);
  // The shackle is an open path; with a brush set, the space under the bow would be filled.
  p.setBrush(Qt::NoBrush);
  QPainterPath shackle;
  shackle.moveTo(10.5, 15);
  shackle.lineTo(10.5, 10);
  // Angles count counter-clockwise from the right, so the arc starts at the left end (10.5, 10)
  // and sweeps 180 degrees clockwise over the top to (21.5, 10), where the second leg goes down.
  shackle.arcTo(QRectF(10.5, 4, 11, 12), 180, -180);
  shackle.lineTo(21.5, 15);
  p.drawPath(shackle);
  Outline(p, kBrassEdge);
  p.setBrush(kBrass);
  // Drawn after the shackle, so that the body, whose top is at 14.5, covers the ends of the legs
  // at 15.
  p.drawRoundedRect(QRectF(6.5, 14.5, 19, 15), 2, 2);
  p.setPen(Qt::NoPen);
  p.setBrush(kBrassEdge);
  p.drawEllipse(QRectF(14, 18, 4, 4));
  p.drawRect(QRectF(15, 21, 2, 4.5));
}

void DrawLockedDrive(QPainter& p) {
  p.save();
  // Moves the drive from 9.5 up to 5.5, which leaves room for the lock below. The save and restore
  // around it keep the shift from adding to the lock's own.
  p.translate(0, -4);
  DrawDrive(p);
  p.restore();
  // The lock smaller, low on the right over the drive.
  p.save();
  p.translate(14, 12);
  // Scaling comes after the shift, so the offset stays in unscaled units. The lock's body then
  // runs from 6.5 * 0.56 + 14 = 17.64 to 25.5 * 0.56 + 14 = 28.28 across.
  p.scale(0.56, 0.62);
  DrawLock(p);
  p.restore();
}

void DrawStopped(QPainter& p) {
  Outline(p, kStopRed.darker(150));
  p.setBrush(kStopRed);
  p.drawRoundedRect(QRectF(7.5, 7.5, 17, 17), 3, 3);
}

void DrawRunning(QPainter& p) {
  Outline(p, kGoGreen.darker(150));
  p.setBrush(kGoGreen);
  QPainterPath triangle;
  triangle.moveTo(9.5, 5.5);
  triangle.lineTo(26.5, 16);
  triangle.lineTo(9.5, 26.5);
  // Closing the path gives the outline its third side and a proper join at the first corner.
  triangle.closeSubpath();
  p.drawPath(triangle);
}

void DrawPage(QPainter& p, const QRectF& page) {
  Outline(p, kInk);
  p.setBrush(kPaper);
  p.drawRect(page);
}

void DrawCopies(QPainter& p) {
  DrawPage(p, QRectF(11.5, 3.5, 16, 20));
  // The front page comes second and hides part of the one behind it; the text lines below lie
  // within this page.
  DrawPage(p, QRectF(5.5, 8.5, 16, 20));
  Outline(p, kInk, 2);
  for (const qreal y : {14.0, 18.5, 23.0}) p.drawLine(QPointF(9, y), QPointF(18, y));
}

void DrawMail(QPainter& p) {
  Outline(p, kInk);
  p.setBrush(kPaper);
  p.drawRect(QRectF(2.5, 7.5, 27, 18));
  p.setBrush(Qt::NoBrush);
  // The flap runs from both upper corners of the envelope to a point in its middle.
  p.drawPolyline(QPolygonF({QPointF(2.5, 7.5), QPointF(16, 18), QPointF(29.5, 7.5)}));
}

void DrawCalendar(QPainter& p) {
  Outline(p, kInk);
  p.setBrush(kPaper);
  p.drawRect(QRectF(4.5, 6.5, 23, 21));
  p.setBrush(kStopRed);
  p.drawRect(QRectF(4.5, 6.5, 23, 6));
  p.setPen(Qt::NoPen);
  p.setBrush(kInk);
  // Two rows of three days, starting below the red head, which ends at 12.5.
  for (const qreal y : {16.0, 21.5})
    for (const qreal x : {8.0, 14.0, 20.0}) p.drawRect(QRectF(x, y, 4, 3.5));
}

void DrawComputer(QPainter& p) {
  Outline(p, kCase.darker(160));
  p.setBrush(kCase);
  p.drawRoundedRect(QRectF(3.5, 4.5, 25, 18), 2, 2);
  p.setPen(Qt::NoPen);
  p.setBrush(kScreen);
  p.drawRect(QRectF(6.5, 7.5, 19, 12));
  p.setBrush(kCase);
  // The stand overlaps the lower edge of the screen's case, and the foot drawn last covers the
  // stand's end, so no gap shows between the parts.
  p.drawRect(QRectF(13.5, 22, 5, 4));
  Outline(p, kCase.darker(160));
  p.drawRoundedRect(QRectF(8.5, 25.5, 15, 3), 1, 1);
}

void Draw(QPainter& p, TStartPicture picture) {
  // There is no default, so a compiler that checks enum switches can point out a new picture
  // without a drawing.
  switch (picture) {
    case TStartPicture::kLock:
      return DrawLock(p);
    case TStartPicture::kDrive:
      return DrawDrive(p);
    case TStartPicture::kLockedDrive:
      return DrawLockedDrive(p);
    case TStartPicture::kStopped:
      return DrawStopped(p);
    case TStartPicture::kRunning:
      return DrawRunning(p);
    case TStartPicture::kCopies:
      return DrawCopies(p);
    case TStartPicture::kMail:
      return DrawMail(p);
    case TStartPicture::kCalendar:
      return DrawCalendar(p);
    case TStartPicture::kComputer:
      return DrawComputer(p);
  }
}

}  // namespace

QIcon StartPicture(TStartPicture picture) {
  // The picture is captured by value, as the drawing function may be called after this one has
  // returned.
  return DrawnIcon([picture](QPainter& p) { Draw(p, picture); });
}

QIcon StartImagePicture(TStartImage image) {
  switch (image) {
    case TStartImage::kEncrypt:
      return StartPicture(TStartPicture::kLock);
    case TStartImage::kCompress:
      return StartPicture(TStartPicture::kDrive);
    case TStartImage::kCompressEncrypt:
      return StartPicture(TStartPicture::kLockedDrive);
    case TStartImage::kScheduleInactive:
      return StartPicture(TStartPicture::kStopped);
    case TStartImage::kScheduleActive:
      return StartPicture(TStartPicture::kRunning);
    case TStartImage::kNone:
      break;
  }
  return {};
}
