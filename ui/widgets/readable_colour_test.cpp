#include "ui/widgets/readable_colour.h"

#include <gtest/gtest.h>

TEST(ReadableTextColour, KeepsAContrastingColourAndMirrorsTheLightnessOfOneThatIsNot) {
  const QColor light(0xF0, 0xF0, 0xF0), dark(0x20, 0x20, 0x20);
  struct Case {
    QColor wanted, background;
    bool kept;
  } cases[] = {
      {QColor(0xC0, 0, 0), light, true},         // the run's dark red in the light look
      {QColor(0, 0x80, 0), light, true},         // dark green, light look
      {QColor(0xC0, 0, 0), dark, false},         // dark red in the dark look
      {QColor(0, 0, 0), dark, false},            // black text on a dark window
      {QColor(0xFF, 0xFF, 0xA0), light, false},  // pale yellow on a light window
      {QColor(0xFF, 0xFF, 0xA0), dark, true},
  };
  for (const Case& c : cases) {
    const QColor got = ReadableTextColour(c.wanted, c.background);
    if (c.kept) {
      EXPECT_EQ(got, c.wanted) << c.wanted.name().toStdString();
      continue;
    }
    // The other side of the middle from the background, and the same hue.
    EXPECT_NE(got.toHsl().lightness() < 128, c.background.toHsl().lightness() < 128)
        << c.wanted.name().toStdString();
    EXPECT_EQ(got.toHsl().hslHue(), c.wanted.toHsl().hslHue()) << c.wanted.name().toStdString();
  }
}
