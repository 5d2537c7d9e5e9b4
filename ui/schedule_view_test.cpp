/*
 * Runs the schedule rules as tables: the first test reads stored schedules into views, the second
 * applies a user's change to a view, the third writes views back into a schedule. A loop compares
 * the fields of each row one by one. The weekday is a fixed argument, so the results do not depend
 * on the day the tests run.
 */
#include "ui/schedule_view.h"

#include <gtest/gtest.h>

#include "ui/testing/schedule_samples.h"

namespace {

constexpr int kWednesday = 3;

// The stored step 4 and the weekday 3 tell the two sources of current apart: daily cycles of 14
// and 21 steps show 3, one of 10 steps shows 4. Values out of range are clamped: step 9 of 4 shows
// 4, and 60 weekly steps show 52. Without recurrence, stepsMax and current keep their defaults 31
// and 1.
TEST(ScheduleViewTest, ShowsAStoredSchedule) {
  const struct {
    const char* what;
    TSchedule schedule;
    int mode, steps, stepsMax, current;
    bool currentEnabled, stepsEnabled, fullVisible;
  } cases[] = {
      {"paired mode shows half the steps", Schedule(1, TSchedMode::smIncr2, 14, 4), 4, 7, 366,
       kWednesday, false, true, true},
      {"daily cycle of whole weeks follows the weekday", Schedule(1, TSchedMode::smDiff, 21, 4), 1,
       21, 366, kWednesday, false, true, true},
      {"daily cycle of other length keeps its step", Schedule(1, TSchedMode::smDiff, 10, 4), 1, 10,
       366, 4, true, true, false},
      {"weekly keeps its step in whole weeks too", Schedule(2, TSchedMode::smIncr, 28, 9), 2, 28,
       52, 9, true, true, true},
      {"one per week, step beyond the cycle", Schedule(3, TSchedMode::smNormal, 4, 9), 0, 4, 52, 4,
       true, true, false},
      {"steps above the weekly maximum", Schedule(2, TSchedMode::smDiff, 60, 1), 1, 52, 52, 1, true,
       true, false},
      {"no recurrence shows no mode", Schedule(0, TSchedMode::smIncr, 7, 3), 0, 7, 31, 1, false,
       false, false},
      {"a fresh schedule", TSchedule(), 0, 1, 31, 1, false, false, false},
  };
  for (const auto& c : cases) {
    // Names the row in a failure message. EXPECT_EQ goes on after a failure, so one run reports
    // all the fields that differ.
    SCOPED_TRACE(c.what);
    const TScheduleView v = ScheduleView(c.schedule, kWednesday);
    EXPECT_EQ(v.recurrence, c.schedule.StepMode);
    EXPECT_EQ(v.mode, c.mode);
    EXPECT_EQ(v.steps, c.steps);
    EXPECT_EQ(v.stepsMax, c.stepsMax);
    EXPECT_EQ(v.current, c.current);
    EXPECT_EQ(v.currentEnabled, c.currentEnabled);
    EXPECT_EQ(v.stepsEnabled, c.stepsEnabled);
    EXPECT_EQ(v.fullVisible, c.fullVisible);
    EXPECT_EQ(v.lastZyk, c.schedule.LastZyk);
  }
}

TEST(ScheduleViewTest, ControlsFollowTheUsersChanges) {
  // 8 is no multiple of 7, so this view starts without the full backup, on step 3 of 8 with a
  // maximum of 52. The row "to none" expects these three numbers to stay.
  const TScheduleView weekly = ScheduleView(Schedule(2, TSchedMode::smDiff, 8, 3), kWednesday);
  // smNormal is mode 0, which keeps the full backup hidden even at 14 steps, until ModeChanged
  // sets another mode.
  const TScheduleView dailyNormal =
      ScheduleView(Schedule(1, TSchedMode::smNormal, 10, 3), kWednesday);
  // The changes are applied while the table is built, so each row holds a finished view. lastZyk
  // shows which changes restart the cycle: kCycleReset after another recurrence, the stored 5
  // after new steps, a new mode or the same recurrence.
  const struct {
    const char* what;
    TScheduleView view;
    int steps, stepsMax, current, mode, lastZyk;
    bool currentEnabled, stepsEnabled, fullVisible;
  } cases[] = {
      {"weekly to daily", RecurrenceChanged(weekly, kRecurDaily, kWednesday), 7, 366, kWednesday, 1,
       kCycleReset, false, true, true},
      {"daily without mode",
       RecurrenceChanged(ScheduleView(Schedule(2, TSchedMode::smNormal, 8, 3), 1), kRecurDaily, 1),
       7, 366, 1, 0, kCycleReset, false, true, false},
      {"daily to one per week", RecurrenceChanged(dailyNormal, kRecurOnePerWeek, kWednesday), 4, 52,
       1, 0, kCycleReset, true, true, false},
      {"to none", RecurrenceChanged(weekly, kRecurNone, kWednesday), 8, 52, 3, 0, kCycleReset,
       false, false, false},
      {"the same recurrence again", RecurrenceChanged(weekly, kRecurWeekly, kWednesday), 8, 52, 3,
       1, 5, true, true, false},
      {"daily steps to whole weeks", StepsChanged(dailyNormal, 14, kWednesday), 14, 366, kWednesday,
       0, 5, false, true, false},
      {"daily steps to whole weeks with a mode",
       StepsChanged(ScheduleView(Schedule(1, TSchedMode::smIncr, 10, 3), kWednesday), 14,
                    kWednesday),
       14, 366, kWednesday, 2, 5, false, true, true},
      {"daily steps off whole weeks", StepsChanged(dailyNormal, 13, kWednesday), 13, 366, 1, 0, 5,
       true, true, false},
      {"weekly steps of whole weeks", StepsChanged(weekly, 14, kWednesday), 14, 52, 1, 1, 5, true,
       true, false},
      {"steps beyond the maximum", StepsChanged(weekly, 99, kWednesday), 52, 52, 1, 1, 5, true,
       true, false},
      {"mode chosen", ModeChanged(dailyNormal, 3, kWednesday), 7, 366, kWednesday, 3, 5, false,
       true, true},
      {"mode back to the task's", ModeChanged(weekly, 0, kWednesday), 7, 366, kWednesday, 0, 5,
       false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.view.steps, c.steps);
    EXPECT_EQ(c.view.stepsMax, c.stepsMax);
    EXPECT_EQ(c.view.current, c.current);
    EXPECT_EQ(c.view.mode, c.mode);
    EXPECT_EQ(c.view.lastZyk, c.lastZyk);
    EXPECT_EQ(c.view.currentEnabled, c.currentEnabled);
    EXPECT_EQ(c.view.stepsEnabled, c.stepsEnabled);
    EXPECT_EQ(c.view.fullVisible, c.fullVisible);
  }
}

TEST(ScheduleViewTest, OkWritesTheShownSchedule) {
  // 28 weekly steps are whole weeks, yet step 9 stays editable; a written 3 would mean that the
  // weekday had replaced it.
  const TScheduleView weeklyStep9 =
      ScheduleView(Schedule(2, TSchedMode::smIncr, 28, 9), kWednesday);
  // Built with weekday 1 but written with kWednesday: the expected AktZyk 3 shows that
  // ApplyScheduleView goes by its own weekday. The change to daily also gives 7 steps, shows the
  // full backup and sets lastZyk to kCycleReset.
  TScheduleView dailyFull =
      RecurrenceChanged(ScheduleView(Schedule(2, TSchedMode::smDiff, 8, 3), 1), kRecurDaily, 1);
  dailyFull.fullDay = 4;
  const struct {
    const char* what;
    TScheduleView view;
    bool immediately;
    TSchedule expected;
  } cases[] = {
      // Written back unchanged, apart from the step that follows the weekday.
      {"paired mode unchanged",
       ScheduleView(Schedule(1, TSchedMode::smIncr2, 14, 4, 2), kWednesday), false,
       Schedule(1, TSchedMode::smIncr2, 14, kWednesday, 2)},
      // The current step is taken from its field although the cycle is of whole weeks.
      {"weekly step from the field", weeklyStep9, false, Schedule(2, TSchedMode::smIncr, 28, 9)},
      {"daily, full backup, immediately", dailyFull, true,
       [] {
         // LastZyk is 0 here but kCycleReset in the next row, although both write the same view:
         // only immediately differs.
         TSchedule s = Schedule(1, TSchedMode::smDiff, 7, kWednesday, 4, 0);
         s.WeekZyk = 0;
         return s;
       }()},
      {"daily, full backup, on the next weekday", dailyFull, false,
       Schedule(1, TSchedMode::smDiff, 7, kWednesday, 4, kCycleReset)},
      {"none",
       RecurrenceChanged(ScheduleView(Schedule(1, TSchedMode::smIncr2, 14, 4, 2), 1), kRecurNone,
                         1),
       true, Schedule(0, TSchedMode::smNormal, 7, kWednesday, 0, kCycleReset)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Every row is written over the same daily smIncr2 schedule, so a field left unwritten would
    // keep its value from there. The last row expects NumZyk 7, not 14, because mode 0 is not
    // paired, and kCycleReset despite immediately, because the full backup is hidden.
    const TSchedule written = ApplyScheduleView(c.view, c.immediately, kWednesday,
                                                Schedule(1, TSchedMode::smIncr2, 14, 4));
    EXPECT_EQ(written.StepMode, c.expected.StepMode);
    EXPECT_EQ(written.SchedMode, c.expected.SchedMode);
    EXPECT_EQ(written.NumZyk, c.expected.NumZyk);
    EXPECT_EQ(written.AktZyk, c.expected.AktZyk);
    EXPECT_EQ(written.FullZyk, c.expected.FullZyk);
    EXPECT_EQ(written.LastZyk, c.expected.LastZyk);
    EXPECT_EQ(written.WeekZyk, c.expected.WeekZyk);
  }
}

}  // namespace
