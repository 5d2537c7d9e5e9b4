#pragma once
// The plain marks on buttons that close or minimise a window or run something. They are drawn by
// the program (ui/widgets/drawn_icon.h) in the palette's button text colour at the moment they are
// shown, so that they are dark on the light look and light on the dark one; the style's own
// pictures are black on either and all but vanish on a dark button.
#include <QIcon>

enum class TGlyph {
  kClose,     // a cross
  kMinimize,  // a bar at the bottom
  kRun,       // a triangle pointing right
};

QIcon GlyphIcon(TGlyph glyph);
