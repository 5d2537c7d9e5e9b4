#pragma once
// The pictures of messages (information, warning, question, error) that every window of
// the suite shows beside a message, in a list row or on a button. They are drawn by the
// program at the device pixels they are shown with, so that they stay sharp on a screen
// scaled to 150 % or 200 %, where the style's fixed-size pictures are blown up and blur.
#include <QIcon>
#include <QPixmap>

#include "ui/msg_dialog_layout.h"

class QWidget;

// An icon of kind that draws itself at any size and ratio; a null icon for None. It names
// no sizes of its own (availableSizes() is empty): every size is a native one.
QIcon MessageIcon(TMsgIcon kind);

// The picture of kind, size pixels square as widget's screen shows them, with that
// screen's device pixel ratio: for a label that shows a fixed picture.
QPixmap MessagePixmap(TMsgIcon kind, int size, const QWidget& widget);
