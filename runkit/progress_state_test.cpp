/*
 * Checks the values and texts of the progress display and the wait of the final state, without a
 * window. The first three tests feed a TProgressState as a run would and compare after single
 * steps, so later expectations build on the state left by earlier calls. The last one needs no
 * state and runs a table of cases through FinalWaitOf.
 */
#include "runkit/progress_state.h"

#include <gtest/gtest.h>

TEST(ProgressStateTest, TotalHoldsAt99UntilTheFinalStateAndTempNeverCommits) {
  TProgressState s;
  s.SetTotalProgress(100);
  EXPECT_EQ(s.Shown().Total, 99);
  s.FinalState(TResultStatus::psOK, {}, {}, {});
  EXPECT_EQ(s.Shown().Total, 100);

  s.Reset();
  s.SetTotalProgress(30);
  s.SetTempTotalProgress(10);
  EXPECT_EQ(s.Shown().Total, 40);
  s.SetTempTotalProgress(20);
  EXPECT_EQ(s.Shown().Total, 50);
  // 30 + 90 would be 120, which is capped at 99.
  s.SetTempTotalProgress(90);
  EXPECT_EQ(s.Shown().Total, 99);
  s.UpdateTotalProgress(5);  // commits onto the base, not onto the temporary value
  EXPECT_EQ(s.Shown().Total, 35);
  s.FinalState(TResultStatus::psCancel, {}, {}, {});
  EXPECT_EQ(s.Shown().Total, 35);  // a cancelled run keeps its last total
}

TEST(ProgressStateTest, SecondaryStatusTakesTheFirstLineUntilThePrimaryIsWritten) {
  for (const bool swapped : {false, true}) {
    TProgressState s;
    s.SetSwapped(swapped);
    const int primary = swapped ? 2 : 1, secondary = swapped ? 1 : 2;
    s.WriteStatus(secondary, QStringLiteral("a"));
    EXPECT_EQ(s.Shown().Status1, QStringLiteral("a")) << swapped;
    // From here on the first line belongs to the primary text: b replaces a, and c goes to the
    // second line.
    s.WriteStatus(primary, QStringLiteral("b"));
    s.WriteStatus(secondary, QStringLiteral("c"));
    EXPECT_EQ(s.Shown().Status1, QStringLiteral("b")) << swapped;
    EXPECT_EQ(s.Shown().Status2, QStringLiteral("c")) << swapped;
    // The final state frees the first line again; an empty second line keeps the last.
    s.FinalState(TResultStatus::psOK, {}, QStringLiteral("done"), {});
    EXPECT_EQ(s.Shown().Status2, QStringLiteral("c"));
    s.WriteStatus(secondary, QStringLiteral("d"));
    EXPECT_EQ(s.Shown().Status1, QStringLiteral("d"));
  }
}

TEST(ProgressStateTest, TextsOfActionSpeedAndPercentages) {
  TProgressState s;
  s.SetAction(TFileAction::acCopy);
  // acAddVerify extends the text of acCopy, so the order of these two calls counts.
  s.SetAction(TFileAction::acAddVerify);
  EXPECT_EQ(s.Shown().Action, QStringLiteral("is being copied and verified"));
  s.SetActionHint(QString());
  EXPECT_EQ(s.Action(), TFileAction::acAddVerify);
  s.SetActionHint(QStringLiteral("waits"));
  EXPECT_EQ(s.Action(), TFileAction::acNone);
  EXPECT_EQ(s.FilePercentText(), QString());  // no action: no percentage
  s.SetAction(TFileAction::acZipVerify);
  s.SetStepAmount(3);
  // Values above 100 are bounded, hence the 100% below.
  s.SetStepProgress(140);
  EXPECT_EQ(s.FilePercentText(), QStringLiteral("100% of 3 files"));
  EXPECT_EQ(s.TotalPercentText(), QString());
  s.SetTotalAmount(QStringLiteral("12 files"));
  EXPECT_EQ(s.TotalPercentText(), QStringLiteral("0% of 12 files"));

  s.SetElapsedTime(25.0 / 24 + 61.0 / 86400);  // 25 hours, 1 minute, 1 second
  EXPECT_EQ(s.SpeedText(), QStringLiteral("25:01:01"));
  s.SetSpeed(QStringLiteral("3 MB/s"));
  EXPECT_EQ(s.SpeedText(), QStringLiteral("3 MB/s - 25:01:01"));
  // Reset sets the elapsed time back to -1, so the speed stands alone afterwards.
  s.Reset();
  s.SetSpeed(QStringLiteral("3 MB/s"));
  EXPECT_EQ(s.SpeedText(), QStringLiteral("3 MB/s"));
}

TEST(ProgressStateTest, FinalWaitFollowsModeWaitAndTheUsersChoice) {
  using M = TResultStatus;
  // Negative waits depend on the mode, and 0x1000 marks a countdown that a cancel or an error
  // turns into waiting for the user. A choice made during the run has no effect on a cancel or a
  // negative wait.
  const struct {
    M mode;
    int wait;
    bool chose;
    TFinalWait expected;
  } cases[] = {
      {M::psOK, -1, false, {false, 0}},
      {M::psError, -1, false, {false, 0}},
      {M::psError, -2, false, {true, 0}},
      {M::psCancel, -2, false, {true, 0}},
      {M::psOK, -2, false, {false, 0}},
      {M::psOK, 0, false, {true, 0}},
      {M::psOK, 10, false, {true, 10}},
      {M::psError, 0x1000 + 10, false, {true, 0}},
      {M::psWarning, 0x1000 + 10, false, {true, 10}},
      // An action chosen during the run gets the preference's countdown, even after 0.
      {M::psOK, 0, true, {true, 30}},
      {M::psOK, -1, true, {false, 0}},
      {M::psCancel, 0, true, {true, 0}},
  };
  // 30 is the preference, which appears as countdown in the one row where the choice applies.
  for (const auto& c : cases)
    EXPECT_EQ(FinalWaitOf(c.mode, c.wait, c.chose, 30), c.expected)
        << static_cast<int>(c.mode) << ' ' << c.wait << ' ' << c.chose;
}
