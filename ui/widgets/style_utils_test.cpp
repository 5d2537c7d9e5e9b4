// The dark look as the programs take it at their start and from their preferences:
// "-dark" makes it active even before anything else named it, the setting alone
// follows the desktop (which prefers nothing here: no session bus), and turning it
// off brings the start look back.
#include "ui/widgets/style_utils.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPalette>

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

}  // namespace
