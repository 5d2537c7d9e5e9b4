/*
 * Returns the wanted colour unless it shares the background's side of lightness 128; then
 * lightness 96, say, becomes 159.
 */
#include "ui/widgets/readable_colour.h"

QColor ReadableTextColour(const QColor& wanted, const QColor& background) {
  const QColor hsl = wanted.toHsl();
  const bool darkText = hsl.lightness() < 128;
  const bool darkBackground = background.toHsl().lightness() < 128;
  if (darkText != darkBackground) return wanted;
  return QColor::fromHsl(hsl.hslHue(), hsl.hslSaturation(), 255 - hsl.lightness());
}
