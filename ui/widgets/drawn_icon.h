#pragma once
// Pictures that the program draws itself at the device pixels they are shown with, so
// that they stay sharp on a screen scaled to 150 % or 200 %, where the style's
// fixed-size pictures are blown up and blur. A picture is drawn on a square of
// kDrawnUnits units; the painter is scaled to the size asked for.
#include <QIcon>
#include <QPixmap>
#include <functional>

class QPainter;
class QWidget;

inline constexpr qreal kDrawnUnits = 32;

// Draws a picture on the square of kDrawnUnits units, antialiased.
using TDrawPicture = std::function<void(QPainter&)>;

// An icon that draws itself with draw at any size and ratio. It names no sizes of its
// own (availableSizes() is empty): every size is a native one. A disabled control shows
// it faded, as the style fades its own pictures.
QIcon DrawnIcon(TDrawPicture draw);

// The picture of icon, size pixels square as widget's screen shows them, with that
// screen's device pixel ratio: for a label that shows a fixed picture.
QPixmap DrawnPixmap(const QIcon& icon, int size, const QWidget& widget);
