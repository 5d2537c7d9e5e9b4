// The dark look as the programs take it at their start and from their preferences:
// "-dark" makes it active even before anything else named it, the setting alone
// follows the desktop (which prefers nothing here: no session bus), and turning it
// off brings the start look back.
#include "ui/widgets/style_utils.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QStyle>
#include <QStyleOption>

namespace {

TEST(StyleUtils, TheDarkChoiceIsAppliedAtOnce) {
  const QColor light = QApplication::palette().color(QPalette::Window);
  ApplyDarkChoice(true, false);
  EXPECT_TRUE(IsStyleActive());
  EXPECT_LT(QApplication::palette().color(QPalette::Window).lightness(), 100);
  ApplyDarkChoice(false, true);  // follows the desktop, which asks for no dark look
  EXPECT_EQ(IsStyleActive(), IsSystemDarkMode());
  ApplyDarkChoice(false, false);
  EXPECT_FALSE(IsStyleActive());
  EXPECT_EQ(QApplication::palette().color(QPalette::Window), light);
}

// In the dark look an unticked item of a check list (the week days of a schedule) still
// shows its box on the list's background, and an unticked radio button its circle and an
// unticked check box its box on the window's.
TEST(StyleUtils, UntickedBoxesAndRadioButtonsShowInTheDarkLook) {
  ApplyDarkChoice(true, false);
  const QPalette palette = QApplication::palette();
  struct Case {
    const char* name;
    QStyle::PrimitiveElement element;
    QPalette::ColorRole background;
  } const cases[] = {
      {"list item", QStyle::PE_IndicatorItemViewItemCheck, QPalette::Base},
      {"radio button", QStyle::PE_IndicatorRadioButton, QPalette::Window},
      {"check box", QStyle::PE_IndicatorCheckBox, QPalette::Window},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QColor background = palette.color(c.background);
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(background);
    {
      QPainter painter(&image);
      QStyleOptionButton option;
      option.rect = QRect(2, 2, 16, 16);
      option.palette = palette;
      option.state = QStyle::State_Enabled | QStyle::State_Off;
      QApplication::style()->drawPrimitive(c.element, &option, &painter);
    }
    int contrast = 0;
    for (int x = 0; x < image.width(); ++x)
      for (int y = 0; y < image.height(); ++y)
        contrast =
            qMax(contrast, qAbs(QColor(image.pixel(x, y)).lightness() - background.lightness()));
    EXPECT_GE(contrast, 60);
  }
  ApplyDarkChoice(false, false);
}

}  // namespace
