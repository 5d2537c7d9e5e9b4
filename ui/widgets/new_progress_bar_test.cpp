/*
 * Checks when the progress bar steps and when its timer runs, by calling Nudge and the setters
 * directly, without showing the bar or waiting for a timeout.
 */
#include "ui/widgets/new_progress_bar.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

TEST(NewProgressBarTest, NudgesStepOncePerIntervalPlusOne) {
  TNewProgressBar bar;
  QSignalSpy steps(&bar, &TNewProgressBar::Incremented);
  // Eleven calls would be enough for a step at the default interval of 10, so only the psOff state
  // holds the count at zero.
  for (int i = 0; i < 11; ++i) bar.Nudge();
  EXPECT_EQ(steps.size(), 0);  // only in the nudge state
  bar.SetProgressStatus(TProgressStatus::psNudge);
  EXPECT_FALSE(bar.TimerActiveForTests());
  for (int i = 0; i < 10; ++i) bar.Nudge();
  EXPECT_EQ(steps.size(), 0);
  bar.Nudge();
  EXPECT_EQ(steps.size(), 1);
  // One step of the default Increment.
  EXPECT_EQ(bar.AnimationPositionForTests(), 2);
}

TEST(NewProgressBarTest, StylesResetTheBarAndRunTheTimer) {
  TNewProgressBar bar;
  bar.SetPosition(40);
  bar.SetStyle(TNewProgressBarStyle::npsContinuous);
  EXPECT_TRUE(bar.TimerActiveForTests());
  EXPECT_EQ(bar.ProgressStatus(), TProgressStatus::psOn);
  // The default block width of 50 divided by 10.
  EXPECT_EQ(bar.AnimationPositionForTests(), 5);
  bar.Pause(true);
  EXPECT_FALSE(bar.TimerActiveForTests());
  EXPECT_EQ(bar.ProgressStatus(), TProgressStatus::psOn);
  bar.Pause(false);
  EXPECT_TRUE(bar.TimerActiveForTests());
  bar.SetStyle(TNewProgressBarStyle::npsNormal);
  EXPECT_FALSE(bar.TimerActiveForTests());
  EXPECT_EQ(bar.Position(), 0);
}
