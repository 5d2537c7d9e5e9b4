#pragma once
// The colour a run gives its final status lines was chosen for a light window; in the
// dark look the same dark red would all but vanish on the background.
#include <QColor>

// wanted, or, when it is as dark (or as light) as background, the same hue with its
// lightness mirrored, so that the text stands out in either look.
QColor ReadableTextColour(const QColor& wanted, const QColor& background);
