/*
 * Checks the trigger wrapper over hand-made trigger data: the description texts, the limits of
 * each property, the zone handling of dates and the list that keeps wrappers and definition in
 * step. Descriptions and dates depend on the locale and the time zone of the process, so the
 * fixture sets both before a trigger is made. Tests outside the fixture must set what they need
 * themselves.
 */
#include "winsched/win_task_trigger.h"

#include <gtest/gtest.h>

#include "foundation/date_format.h"
#include "foundation/testing/locale_scope.h"
#include "winsched/testing/time_zone_scope.h"

namespace {

using T = TWinTaskTriggerType;

class TriggerTest : public ::testing::Test {
 protected:
  TriggerTest()
      : m_tz("Europe/Berlin"), m_locale(QLocale(QLocale::English, QLocale::UnitedKingdom)) {}

  // Fills the raw data first and wraps it afterwards, because the constructor takes the zone flag
  // from the start text. An empty start gives a trigger without a start; members not set here keep
  // the defaults of the data type.
  TWinTaskTrigger Make(T type, const char* start = "2024-03-04T08:30:00") {
    auto data = std::make_shared<TTriggerData>();
    data->type = TriggerTypeToCode(type);
    data->startBoundary = QString::fromLatin1(start);
    return TWinTaskTrigger(data);
  }

  TTimeZoneScope m_tz;
  TLocaleScope m_locale;
};

TEST_F(TriggerTest, Descriptions) {
  TWinTaskTrigger weekly = Make(T::ttWeekly);
  weekly.SetWeeksInterval(1);
  // Bits 1 and 5, Monday and Friday, as bit 0 is Sunday.
  weekly.SetDaysOfWeek(2 | 32);
  EXPECT_EQ(weekly.TriggerString(),
            QStringLiteral("At 08:30 every Monday, Friday of every week, starting 04/03/2024"));
  weekly.SetWeeksInterval(3);
  EXPECT_EQ(weekly.TriggerString(),
            QStringLiteral("At 08:30 every Monday, Friday of every 3 weeks, starting 04/03/2024"));

  TWinTaskTrigger monthly = Make(T::ttMonthly);
  // Bits 0, 14 and 31 stand for day 1, day 15 and the last day; in the month mask below, 1 and 64
  // are January and July.
  monthly.SetDaysOfMonth(static_cast<int>(1u | (1u << 14) | (1u << 31)));
  monthly.SetMonthsOfYear(1 | 64);
  EXPECT_EQ(monthly.TriggerString(),
            QStringLiteral("At 08:30 on 1, 15, Last of January, July, starting 04/03/2024"));

  TWinTaskTrigger dow = Make(T::ttMonthlyDow);
  dow.SetWeeksOfMonth(1);
  // The flag adds 16 to the week mask of 1, which gives the 17 checked below and the words "First,
  // Last".
  dow.SetRunOnLastWeekOfMonth(true);
  dow.SetDaysOfWeek(1);
  dow.SetMonthsOfYear(4095);
  EXPECT_EQ(dow.WeeksOfMonth(), 17);
  EXPECT_TRUE(dow.TriggerString().startsWith(
      QStringLiteral("Runs on the First, Last Sunday, each January, February")));

  // Without a start the text ends after the user part; the suffix appears once SetStartTime has
  // been called.
  TWinTaskTrigger logon = Make(T::ttLogon, "");
  EXPECT_EQ(logon.TriggerString(), QStringLiteral("At logon of any user"));
  logon.SetLogonUserId(QStringLiteral("anna"));
  logon.SetStartTime(ToDateTime(QDate(2024, 3, 4), QTime(9, 5)));
  EXPECT_EQ(logon.TriggerString(),
            QStringLiteral("At logon of anna, starting at 09:05 on 04/03/2024"));

  EXPECT_EQ(Make(T::ttTime).TriggerString(), QStringLiteral("At 08:30 on 04/03/2024"));
  EXPECT_EQ(Make(T::ttEvent, "").TriggerString(), QStringLiteral("On an event"));
  EXPECT_EQ(Make(T::ttBoot).TriggerString(),
            QStringLiteral("At system startup, starting at 08:30 on 04/03/2024"));
  // This trigger does have a start, from Make's default, but the idle text does not mention it.
  EXPECT_EQ(Make(T::ttIdle).TriggerString(), QStringLiteral("When computer is idle"));
  EXPECT_EQ(Make(T::ttRegistration).TriggerString(),
            QStringLiteral("When task is created or modified"));
  // A kind with a type name but no description of its own, so the two texts differ.
  TWinTaskTrigger session = Make(T::ttSessionStateChange);
  EXPECT_EQ(session.TriggerTypeAsString(), QStringLiteral("On session state change"));
  EXPECT_EQ(session.TriggerString(), QStringLiteral("Unknown"));
}

TEST_F(TriggerTest, DailyRepetitionOnlyFromTwoDays) {
  TWinTaskTrigger daily = Make(T::ttDaily);
  daily.SetInterval(3600);
  daily.SetDuration(8 * 3600);
  // The repetition is set but not shown while the trigger runs every day; only the interval of 2
  // brings it into the text.
  EXPECT_EQ(daily.TriggerString(), QStringLiteral("At 08:30 every day"));
  daily.SetDaysInterval(2);
  EXPECT_EQ(
      daily.TriggerString(),
      QStringLiteral(
          "At 08:30 every 2 days - After triggered, repeat every hour for a duration of 8 hours"));
  // An interval of 0 seconds removes the repetition from the text, although the duration of 8
  // hours is still set.
  daily.SetInterval(0);
  EXPECT_EQ(daily.TriggerString(), QStringLiteral("At 08:30 every 2 days"));
}

TEST_F(TriggerTest, PropertiesLiveOnlyForTheirKinds) {
  TWinTaskTrigger weekly = Make(T::ttWeekly);
  weekly.SetDaysOfWeek(4);
  // Each value lies outside 1 to 127, 128 being the first bit beyond Saturday; the valid 4 from
  // before must survive.
  for (int bad : {0, 128, -1}) {
    weekly.SetDaysOfWeek(bad);
    EXPECT_EQ(weekly.DaysOfWeek(), 4) << bad;
  }
  weekly.SetWeeksInterval(0);
  // The 1 is the default of the data, as the only write was ignored.
  EXPECT_EQ(weekly.WeeksInterval(), 1);
  TWinTaskTrigger monthly = Make(T::ttMonthly);
  monthly.SetMonthsOfYear(4095);
  // 4096 is bit 12, one beyond December.
  monthly.SetMonthsOfYear(4096);
  monthly.SetMonthsOfYear(0);
  EXPECT_EQ(monthly.MonthsOfYear(), 4095);
  monthly.SetDaysOfWeek(3);
  EXPECT_EQ(monthly.DaysOfWeek(), 0);
  TWinTaskTrigger once = Make(T::ttTime);
  // A one-time trigger has a random delay but no fixed one; the logon trigger below is the
  // opposite case.
  once.SetDelay(30);
  EXPECT_EQ(once.Delay(), 0u);
  once.SetRandomDelay(90);
  EXPECT_EQ(once.RandomDelay(), 90u);
  once.SetDaysInterval(3);
  EXPECT_EQ(once.DaysInterval(), 0);
  TWinTaskTrigger logon = Make(T::ttLogon);
  logon.SetRandomDelay(90);
  EXPECT_EQ(logon.RandomDelay(), 0u);
  logon.SetDelay(45);
  EXPECT_EQ(logon.Delay(), 45u);
  logon.SetSubscription(QStringLiteral("<q/>"));
  EXPECT_EQ(logon.Subscription(), QString());
  TWinTaskTrigger daily = Make(T::ttDaily);
  daily.SetDaysInterval(0);
  daily.SetDaysInterval(-2);
  EXPECT_EQ(daily.DaysInterval(), 1);
  TWinTaskTrigger dow = Make(T::ttMonthlyDow);
  dow.SetWeeksOfMonth(32);
  dow.SetWeeksOfMonth(0);
  EXPECT_EQ(dow.WeeksOfMonth(), 0);
}

TEST_F(TriggerTest, ZoneOfTheStartText) {
  TWinTaskTrigger zoned = Make(T::ttTime, "2024-03-04T07:30:00Z");
  EXPECT_TRUE(zoned.UseTimeZone());
  // 07:30 UTC is 08:30 in Berlin in March, when winter time is still in force.
  EXPECT_EQ(FormatDateTime(QStringLiteral("hh:nn"), zoned.StartTime()), QStringLiteral("08:30"));
  zoned.SetStartTime(ToDateTime(QDate(2024, 7, 1), QTime(6, 0)));
  // The offset belongs to the date written, not to today or to the old start: July has summer
  // time, hence +02:00. The "Z" only switched the zone on and is not kept as the form.
  EXPECT_EQ(zoned.TaskTrigger()->startBoundary, QStringLiteral("2024-07-01T06:00:00+02:00"));
  TWinTaskTrigger plain = Make(T::ttTime);
  EXPECT_FALSE(plain.UseTimeZone());
  plain.SetEndTime(ToDateTime(QDate(2024, 7, 1), QTime(6, 0)));
  EXPECT_EQ(plain.TaskTrigger()->endBoundary, QStringLiteral("2024-07-01T06:00:00"));
  // A date of 0 means no end and empties the text.
  plain.SetEndTime(0);
  EXPECT_EQ(plain.TaskTrigger()->endBoundary, QString());
}

TEST(TriggerTexts, IntervalAndLists) {
  const struct {
    std::uint32_t secs;
    // The values sit around the unit borders: 61 drops its odd second, 86399 is still counted in
    // hours, and 3 * 86400 + 5 gives whole days.
    const char* text;
  } cases[] = {{0, "every 0 seconds"},    {1, "every second"},  {45, "every 45 seconds"},
               {60, "every minute"},      {61, "every minute"}, {600, "every 10 minutes"},
               {3600, "every hour"},      {5400, "every hour"}, {7200, "every 2 hours"},
               {86399, "every 23 hours"}, {86400, "every day"}, {3 * 86400 + 5, "every 3 days"}};
  for (const auto& c : cases)
    EXPECT_EQ(IntervalText(c.secs), QString::fromLatin1(c.text)) << c.secs;
  // This test has no fixture, and the names of days and months come from the current locale.
  TLocaleScope locale(QLocale(QLocale::English, QLocale::UnitedStates));
  EXPECT_EQ(WeekDaysText(1 | 64), QStringLiteral("Sunday, Saturday"));
  EXPECT_EQ(MonthsText(2048), QStringLiteral("December"));
  // Bits 1, 3 and 4 of the week mask, with bit 4 as the last week.
  EXPECT_EQ(WeeksOfMonthText(2 | 8 | 16), QStringLiteral("Second, Fourth, Last"));
  EXPECT_EQ(DaysOfMonthText(0), QString());
}

TEST(Triggers, ListFollowsTheDefinition) {
  auto def = std::make_shared<TDefinitionData>();
  TWinTaskTriggers list(def);
  list.New(T::ttDaily);
  list.New(T::ttLogon);
  list.New(T::ttWeekly);
  // Removing the logon trigger in the middle moves the weekly one to index 1 in both the
  // definition and the list.
  list.Remove(1);
  ASSERT_EQ(def->triggers.size(), 2);
  EXPECT_EQ(def->triggers[1]->type, 3);
  EXPECT_EQ(list.Items(1).TriggerType(), T::ttWeekly);
  // Two triggers are left, so index 2 is the first one out of range; unlike DeleteTrigger of a
  // task, the list throws.
  EXPECT_THROW(list.Remove(2), std::out_of_range);
  list.ClearAll();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_TRUE(def->triggers.isEmpty());
}

}  // namespace
