/*
 * Checks that the texts are still hidden right after ShowMsg and that the timer's tick reveals
 * them with the strings given.
 */
#include "editor/widgets/start_screen.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QSignalSpy>
#include <QTimer>

TEST(StartScreenTest, LogoFirstThenTheThreeTexts) {
  TStartScreen screen;
  screen.ShowMsg("Version 6.0.0", "Copyright", "Starting Korvane");
  auto* version = screen.findChild<QLabel*>("paVers");
  auto* second = screen.findChild<QLabel*>("paCop");
  auto* hint = screen.findChild<QLabel*>("paHint");
  auto* timer = screen.findChild<QTimer*>("Timer");
  // The pointers are used below, so the test has to stop here if one is missing.
  ASSERT_TRUE(version && second && hint && timer);
  EXPECT_TRUE(screen.isVisible());
  // No events are processed between ShowMsg and this check, so the timer cannot have fired yet,
  // however slow the machine is.
  EXPECT_FALSE(version->isVisible());
  EXPECT_EQ(screen.size(), QSize(417, 304));
  QSignalSpy tick(timer, &QTimer::timeout);
  // The wait runs the event loop and ends at the tick; 5000 ms is just the limit. The screen
  // connected its slot before the spy, so ShowTexts has run by the time the spy sees the signal.
  ASSERT_TRUE(tick.wait(5000));
  EXPECT_TRUE(version->isVisible() && second->isVisible() && hint->isVisible());
  EXPECT_EQ(version->text(), "Version 6.0.0");
  EXPECT_EQ(second->text(), "Copyright");
  EXPECT_EQ(hint->text(), "Starting Korvane");
  EXPECT_FALSE(timer->isActive());
}
