/*
 * Checks the rules that tie the schedule pages' values to a task definition, from the conversions
 * of delays, spans and day sets up to whole triggers. The trigger tests mostly start from
 * DefaultScheduleValues, change a few fields, write them into a TWinTask held in memory, and then
 * look at the trigger or at the values loaded back. The index passed to WriteScheduleValues steers
 * the outcome: -1 adds a trigger, an existing index changes or replaces one. Each test builds its
 * own tasks, so their order does not matter.
 */
#include "winsched/schedule_values.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "platform/testing/qt_printers.h"

namespace {

// A fixed moment keeps the expectations independent of the clock. The defaults and the loading
// must be given the same one.
const QDateTime kNow(QDate(2026, 3, 27), QTime(14, 37, 20));

TEST(ScheduleValues, DelaysShowInTheirUnit) {
  // The rows sit at the borders of the unit choice. 50000 s is 13.9 hours, past the 12-hour mark,
  // so it shows 13 hours and drops the rest; 1799 s is under 30 minutes and no whole minutes, so
  // it falls to seconds and is cut to 599; 1801 s is just past that border and shows 30 minutes.
  // Zero counts as whole hours.
  const struct {
    std::uint32_t secs;
    TDelayUnit unit;
    int value;
  } cases[] = {{5400, TDelayUnit::kMinutes, 90},  {7200, TDelayUnit::kHours, 2},
               {45, TDelayUnit::kSeconds, 45},    {50000, TDelayUnit::kHours, 13},
               {1799, TDelayUnit::kSeconds, 599}, {1801, TDelayUnit::kMinutes, 30},
               {0, TDelayUnit::kHours, 0}};
  for (const auto& c : cases) {
    const TUnitValue shown = DelayShown(c.secs);
    EXPECT_EQ(shown.unit, c.unit) << c.secs;
    EXPECT_EQ(shown.value, c.value) << c.secs;
  }
  EXPECT_EQ(DelaySeconds(true, TDelayUnit::kHours, 2), 7200u);
  EXPECT_EQ(DelaySeconds(true, TDelayUnit::kMinutes, 90), 5400u);
  // An unticked box wins over whatever number is still in it.
  EXPECT_EQ(DelaySeconds(false, TDelayUnit::kMinutes, 90), 0u);
}

TEST(ScheduleValues, SpansOfTheAdvancedOptions) {
  // 10090 minutes is a week and 10 minutes, so it shows 7 days and loses the 10. 1500 minutes is
  // over a day but no whole days and under a week, so it stays in hours: 1500 / 60 = 25.
  const struct {
    int minutes;
    TSpanUnit unit;
    int value;
  } limits[] = {{4320, TSpanUnit::kDays, 3},  {10080, TSpanUnit::kDays, 7},
                {10090, TSpanUnit::kDays, 7}, {75, TSpanUnit::kMinutes, 75},
                {180, TSpanUnit::kHours, 3},  {1500, TSpanUnit::kHours, 25}};
  for (const auto& c : limits) {
    const TSpanValue shown = LimitSpanShown(c.minutes);
    EXPECT_EQ(shown.unit, c.unit) << c.minutes;
    EXPECT_EQ(shown.value, c.value) << c.minutes;
  }
  EXPECT_EQ(RepeatSpanShown(90).unit, TSpanUnit::kMinutes);
  EXPECT_EQ(RepeatSpanShown(120).value, 2);
  EXPECT_EQ(RepeatSpanShown(0).unit, TSpanUnit::kHours);
  EXPECT_EQ(SpanUnitChosen(TSpanUnit::kDays, true).maximum, 3650);
  // The flag matters here: the same unit starts at 6 for the run-time limit but at 1 for a
  // repetition.
  EXPECT_EQ(SpanUnitChosen(TSpanUnit::kHours, true).value, 6);
  EXPECT_EQ(SpanUnitChosen(TSpanUnit::kHours, false).value, 1);
  EXPECT_EQ(SpanMinutes(TSpanUnit::kDays, 3), 4320);
}

TEST(ScheduleValues, DaySetsBetweenPagesAndDefinition) {
  // Sunday moves from bit 6 to bit 0 and the other days move up by one, so Monday's 0x01 becomes
  // 2.
  EXPECT_EQ(SundayFirstDays(0x40), 1);  // Sunday alone
  EXPECT_EQ(SundayFirstDays(0x01), 2);  // Monday
  EXPECT_EQ(MondayFirstDays(1), 0x40);
  // Runs through all 127 non-empty day sets, which shows that the two conversions undo each other.
  for (int d = 1; d < 128; ++d) EXPECT_EQ(MondayFirstDays(SundayFirstDays(d)), d);
}

// Each kind written and read back gives the page's values again; the definition
// holds what the scheduler reads.
TEST(ScheduleValues, EveryKindRoundTrips) {
  TScheduleValues weekly = DefaultScheduleValues(kNow);
  weekly.kind = TScheduleKind::kWeekly;
  weekly.weeksInterval = 2;
  weekly.weekDays = 0x41;  // Monday and Sunday
  TScheduleValues monthlyDow = DefaultScheduleValues(kNow);
  monthlyDow.kind = TScheduleKind::kMonthly;
  monthlyDow.monthByDays = false;
  // Bits 0 and 4, the first and the last week; with 0x40 for Sunday and 0x801 for January and
  // December, this sets the outermost bits of the masks.
  monthlyDow.monthWeeks = 0x11;
  monthlyDow.monthWeekdays = 0x40;
  monthlyDow.months = 0x801;
  TScheduleValues once = DefaultScheduleValues(kNow);
  once.kind = TScheduleKind::kOnce;
  once.randomDelayOn = true;
  once.randomDelay = DelayShown(5400);
  TScheduleValues wake = DefaultScheduleValues(kNow);
  wake.kind = TScheduleKind::kWakeUp;
  wake.activate = false;
  wake.delayOn = true;
  wake.delay = DelayShown(45);
  TScheduleValues daily = DefaultScheduleValues(kNow);
  daily.daysInterval = 3;
  daily.adv.UseEndDate = true;
  daily.adv.EndDate = kNow.addDays(10);
  daily.adv.RepeatTask = true;
  daily.adv.MinutesInterval = 90;
  daily.adv.MinutesDuration = 600;
  daily.adv.UseLimit = true;
  daily.adv.MinutesLimit = 75;
  daily.adv.ReRun = true;
  daily.asLoggedOnUser = false;
  for (const TScheduleValues& in : {weekly, monthlyDow, once, wake, daily}) {
    TWinTask task(std::make_shared<TDefinitionData>());
    ASSERT_EQ(WriteScheduleValues(task, -1, in), 0);
    TWinTask back(std::make_shared<TDefinitionData>());
    // The values travel as XML text into a second task with its own data, so a setting that the
    // text does not carry shows up as a mismatch.
    back.SetXmlText(task.XmlText());
    TScheduleValues out;
    QString unsupported;
    ASSERT_TRUE(LoadScheduleValues(back, 0, kNow, out, unsupported));
    EXPECT_EQ(out.kind, in.kind);
    // The wake-up case writes no start at all, so its start can match only because loading falls
    // back on kNow, which also made the defaults.
    EXPECT_EQ(out.start, in.start);
    EXPECT_EQ(out.weeksInterval, in.weeksInterval);
    EXPECT_EQ(out.weekDays, in.weekDays);
    EXPECT_EQ(out.monthByDays, in.monthByDays);
    EXPECT_EQ(out.monthWeeks, in.monthWeeks);
    EXPECT_EQ(out.monthWeekdays, in.monthWeekdays);
    EXPECT_EQ(out.daysInterval, in.daysInterval);
    EXPECT_EQ(out.randomDelayOn, in.randomDelayOn);
    EXPECT_EQ(out.delayOn, in.delayOn);
    EXPECT_EQ(out.activate, in.activate);
    EXPECT_EQ(out.adv.RepeatTask, in.adv.RepeatTask);
    EXPECT_EQ(out.adv.MinutesInterval, in.adv.MinutesInterval);
    EXPECT_EQ(out.adv.UseLimit, in.adv.UseLimit);
    EXPECT_EQ(out.adv.ReRun, in.adv.ReRun);
    EXPECT_EQ(out.adv.UseEndDate, in.adv.UseEndDate);
    EXPECT_EQ(out.asLoggedOnUser, in.asLoggedOnUser);
  }
  // What the scheduler reads: Sunday first, the last week, a start only when activated.
  TWinTask task(std::make_shared<TDefinitionData>());
  WriteScheduleValues(task, -1, monthlyDow);
  EXPECT_EQ(task.Triggers(0).DaysOfWeek(), 1);
  EXPECT_TRUE(task.Triggers(0).RunOnLastWeekOfMonth());
  TWinTask wakeTask(std::make_shared<TDefinitionData>());
  WriteScheduleValues(wakeTask, -1, wake);
  EXPECT_TRUE(wakeTask.Triggers(0).TaskTrigger()->startBoundary.isEmpty());
  EXPECT_EQ(wakeTask.Triggers(0).Delay(), 45u);
}

TEST(ScheduleValues, AnotherKindReplacesTheTriggerAtTheEnd) {
  TWinTask task(std::make_shared<TDefinitionData>());
  TScheduleValues once = DefaultScheduleValues(kNow);
  once.kind = TScheduleKind::kOnce;
  WriteScheduleValues(task, -1, once);
  WriteScheduleValues(task, -1, DefaultScheduleValues(kNow));
  TScheduleValues weekly = DefaultScheduleValues(kNow);
  weekly.kind = TScheduleKind::kWeekly;
  // Trigger 0 (once) is deleted, the daily one moves from 1 to 0, and the weekly one is appended
  // at 1. Callers must go on with the returned index, since the one they passed now names another
  // trigger.
  EXPECT_EQ(WriteScheduleValues(task, 0, weekly), 1);
  ASSERT_EQ(task.TriggerCount(), 2);
  EXPECT_EQ(task.Triggers(0).TriggerType(), TWinTaskTriggerType::ttDaily);
  EXPECT_EQ(task.Triggers(1).TriggerType(), TWinTaskTriggerType::ttWeekly);
  // The same kind is changed in place.
  weekly.weeksInterval = 4;
  EXPECT_EQ(WriteScheduleValues(task, 1, weekly), 1);
  EXPECT_EQ(task.Triggers(1).WeeksInterval(), 4);
  EXPECT_EQ(task.TriggerCount(), 2);
}

// A trigger of another kind that cannot be deleted is changed in place and said so;
// nothing is added beside it.
TEST(ScheduleValues, ATriggerThatCannotBeDeletedIsKeptAndSaidSo) {
  // The test holds on to the shared data so that it can empty the trigger list behind the task's
  // back.
  const auto data = std::make_shared<TDefinitionData>();
  TWinTask task(data);
  TScheduleValues once = DefaultScheduleValues(kNow);
  once.kind = TScheduleKind::kOnce;
  WriteScheduleValues(task, -1, once);
  // The definition no longer holds what its list shows: removing the trigger fails.
  data->triggers.clear();
  TScheduleValues weekly = DefaultScheduleValues(kNow);
  weekly.kind = TScheduleKind::kWeekly;
  bool kept = false;
  EXPECT_EQ(WriteScheduleValues(task, 0, weekly, &kept), 0);
  EXPECT_TRUE(kept);
  EXPECT_EQ(task.TriggerCount(), 1);
  EXPECT_EQ(TriggerNotDeletedText(0, QStringLiteral("Backup-Daily")),
            QStringLiteral("Could not delete trigger (0)\r\nTask: Backup-Daily"));

  TWinTask other(std::make_shared<TDefinitionData>());
  WriteScheduleValues(other, -1, once);
  // kept is still true from the call above, so the check below also proves that a successful
  // replacement resets it.
  EXPECT_EQ(WriteScheduleValues(other, 0, weekly, &kept), 0);
  EXPECT_FALSE(kept);
  EXPECT_EQ(other.Triggers(0).TriggerType(), TWinTaskTriggerType::ttWeekly);
}

TEST(ScheduleValues, EndDateAlwaysLiesAfterTheStart) {
  TWinTask task(std::make_shared<TDefinitionData>());
  TScheduleValues v = DefaultScheduleValues(kNow);
  v.adv.UseEndDate = true;
  // The end lies a day before the start. Only the order of the two written times is checked, not
  // which end date replaces the bad one.
  v.adv.EndDate = kNow.addDays(-1);
  WriteScheduleValues(task, -1, v);
  EXPECT_GT(task.Triggers(0).EndTime(), task.Triggers(0).StartTime());
}

TEST(ScheduleValues, TriggersThePagesCannotShow) {
  TWinTask task(std::make_shared<TDefinitionData>());
  task.NewTrigger(TWinTaskTriggerType::ttBoot);
  TWinTaskTrigger& logon = task.NewTrigger(TWinTaskTriggerType::ttLogon);
  // Logon is a kind that the page has, yet a logon trigger with an empty user id is refused like
  // the boot trigger.
  logon.SetLogonUserId(QString());
  TScheduleValues v;
  QString unsupported;
  EXPECT_FALSE(LoadScheduleValues(task, 0, kNow, v, unsupported));
  EXPECT_FALSE(unsupported.isEmpty());
  EXPECT_FALSE(LoadScheduleValues(task, 1, kNow, v, unsupported));
}

TEST(ScheduleValues, NewTaskNamesAndEntries) {
  const QTemporaryDir dir;
  const QString folder = dir.path() + u'/';
  // The first entry lies in folder and becomes relative; the second lies elsewhere, stays absolute
  // and keeps its quotes because of the blank. Only the first entry gives the name.
  const TNewTaskProposal backup = ProposeNewTask(
      TKvAction::paBackup, folder, folder + QStringLiteral("Daily.buj,\"/other jobs/Week.buj\""));
  EXPECT_EQ(backup.name, QStringLiteral("Backup-Daily"));
  EXPECT_EQ(backup.tasks, QStringLiteral("Daily.buj,\"/other jobs/Week.buj\""));
  EXPECT_EQ(ProposeNewTask(TKvAction::paVerify, folder, QStringLiteral("a.vfj")).name,
            QStringLiteral("Verify-a"));
  EXPECT_EQ(ProposeNewTask(TKvAction::paSchedule, folder, QStringLiteral("Week")).name,
            QStringLiteral("Schedule-Week"));
  // Missing files are named with the action's extension; a schedule needs none.
  EXPECT_EQ(FirstMissingTask(TKvAction::paBackup, folder, QStringLiteral("Daily")),
            folder + QStringLiteral("Daily.buj"));
  EXPECT_TRUE(FirstMissingTask(TKvAction::paSchedule, folder, QStringLiteral("Daily")).isEmpty());
  EXPECT_FALSE(InvalidTaskNameMessage(QStringLiteral("Backup:1")).isEmpty());
  EXPECT_TRUE(InvalidTaskNameMessage(QStringLiteral("Backup 1")).isEmpty());
}

}  // namespace
