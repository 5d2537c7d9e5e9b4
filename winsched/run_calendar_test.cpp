/*
 * Checks the run times computed for triggers against those systemd-analyze computes for the
 * calendar expressions made from the same triggers, in several time zones and across daylight
 * saving changes. OurRuns and SystemdRuns both return moments in UTC, so their lists compare
 * directly. Triggers that the calendar syntax can express must give equal lists, while for the
 * rest each run must occur among the tool's moments. Further tests pin single days, the limits of
 * the searches and the text of the timer unit. The zone scope has to stand before any local time
 * is built, since run times and base times are read as local.
 */
#include "winsched/run_calendar.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTimeZone>

#include "foundation/date_format.h"
#include "platform/testing/peer_tool.h"
#include "platform/testing/scoped_env.h"
#include "winsched/iso_texts.h"
#include "winsched/systemd_units.h"
#include "winsched/task_codes.h"
#include "winsched/testing/time_zone_scope.h"

namespace {

using TKind = TWinTaskTriggerType;

// The start is kept as ISO text, and the functions under test parse it. Tests change further
// fields through the shared pointer, even after the trigger has been added to a definition.
std::shared_ptr<TTriggerData> Trigger(TKind kind, const char* start) {
  auto t = std::make_shared<TTriggerData>();
  t->type = TriggerTypeToCode(kind);
  t->startBoundary = QString::fromLatin1(start);
  return t;
}

// The days (bit 0 Sunday) of the last week of every month, at 07:00 from 2024 on.
std::shared_ptr<TTriggerData> LastWeekOfMonth(std::int16_t days) {
  auto t = Trigger(TKind::ttMonthlyDow, "2024-01-01T07:00:00");
  t->runOnLastWeekOfMonth = true;
  t->daysOfWeek = days;
  // All twelve month bits are set, so the month part of the expression becomes "*".
  t->monthsOfYear = 4095;
  return t;
}

// The next n run times that the service manager computes for expression after base.
QList<QDateTime> SystemdRuns(const QString& expression, const QString& base, int n) {
  // The tool prints local times and, outside UTC, an extra "(in UTC)" line for each. The pattern
  // takes just times that end in UTC. In the UTC zone that is the "Next elapse" and "Iter." lines
  // themselves, elsewhere the extra ones.
  const TToolResult r = RunTool(QStringLiteral("systemd-analyze"),
                                {QStringLiteral("calendar"), QStringLiteral("--base-time=") + base,
                                 QStringLiteral("--iterations=") + QString::number(n), expression});
  QList<QDateTime> runs;
  static const QRegularExpression utc(QStringLiteral(
      R"((?:\(in UTC\)|Next elapse|Iter\. #\d+): \w+ (\d{4}-\d\d-\d\d \d\d:\d\d:\d\d) UTC)"));
  auto it = utc.globalMatch(QString::fromUtf8(r.out));
  while (it.hasNext()) {
    QDateTime at =
        QDateTime::fromString(it.next().captured(1), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // The parsed time counts as local at first. This keeps its digits and declares them UTC, where
    // a conversion would shift them by the zone's offset.
    at.setTimeSpec(Qt::UTC);
    runs << at;
  }
  return runs;
}

// Each run found becomes the base of the next search. As NextRunTime looks strictly after its
// base, the list moves forward and never repeats a moment. It comes out shorter than n when no run
// is left.
QList<QDateTime> OurRuns(const TDefinitionData& def, QDateTime after, int n) {
  QList<QDateTime> runs;
  for (int i = 0; i < n; ++i) {
    after = NextRunTime(def, after);
    if (!after.isValid()) break;
    // The list gets UTC, but after itself stays local because NextRunTime searches by its calendar
    // day.
    runs << after.toUTC();
  }
  return runs;
}

struct TCase {
  const char* zone;
  // A local time in zone. The same text goes to the tool and to Qt, so it must keep the form both
  // can read.
  const char* base;
  std::shared_ptr<TTriggerData> trigger;
};

// Most cases place a clock change within the compared runs, such as 31 March and 27 October 2024
// in Berlin. The triggers here must have no repetition and no interval above one, or the
// expressions would no longer be exact.
std::vector<TCase> ExactCases() {
  auto daily = Trigger(TKind::ttDaily, "2024-01-01T08:30:00");
  auto weekly = Trigger(TKind::ttWeekly, "2024-01-01T06:15:00");
  // Monday, Friday and Sunday, which gives "Mon,Fri,Sun *-*-* 06:15:00".
  weekly->daysOfWeek = 2 | 32 | 1;
  auto monthly = Trigger(TKind::ttMonthly, "2024-01-01T02:30:00");
  // Days 1, 15 and 31 and the last day of the month. January 31 is therefore named twice, by the
  // day list and by the "~01" line. On 31 March 2024 the start time 02:30 falls into the hour that
  // Berlin skips.
  monthly->daysOfMonth = static_cast<std::int32_t>(1u | (1u << 14) | (1u << 30) | (1u << 31));
  monthly->monthsOfYear = 1 | 2 | 4 | 512 | 1024;
  auto dow = Trigger(TKind::ttMonthlyDow, "2024-01-01T23:00:00");
  // The first and third weeks, written as the day ranges 01..07 and 15..21.
  dow->weeksOfMonth = 1 | 4;
  dow->daysOfWeek = 1 | 64;
  dow->monthsOfYear = 4095;
  auto once = Trigger(TKind::ttTime, "2024-03-31T09:00:00");
  auto hourlyWeekly = Trigger(TKind::ttWeekly, "2024-01-01T07:45:00");
  // With all seven days set the weekday part is left out, and the expression is "*-*-* 07:45:00".
  hourlyWeekly->daysOfWeek = 127;
  return {{"Europe/Berlin", "2024-03-25 12:00:00", daily},
          {"Europe/Berlin", "2024-10-20 00:00:00", daily},
          {"America/New_York", "2024-03-05 00:00:00", weekly},
          {"Europe/Berlin", "2024-10-01 00:00:00", weekly},
          {"Europe/Berlin", "2024-01-20 00:00:00", monthly},
          {"UTC", "2024-02-01 00:00:00", dow},
          {"Europe/Berlin", "2024-03-01 00:00:00", once},
          {"Australia/Sydney", "2024-03-30 00:00:00", hourlyWeekly}};
}

TEST(RunCalendar, ExactTriggersMatchTheServiceManager) {
  for (const TCase& c : ExactCases()) {
    TTimeZoneScope zone(c.zone);
    bool exact = false;
    const QStringList expressions = OnCalendarExpressions(*c.trigger, exact);
    ASSERT_TRUE(exact) << expressions.join(u'|').toStdString();
    QList<QDateTime> theirs;
    for (const QString& e : expressions) theirs += SystemdRuns(e, QString::fromLatin1(c.base), 12);
    // A moment that two lines of one timer name starts the task once.
    std::sort(theirs.begin(), theirs.end());
    // Two expressions can give up to 24 moments. Each list holds the first twelve of its
    // expression, so the first twelve of the merged list are right once duplicates are gone.
    theirs.erase(std::unique(theirs.begin(), theirs.end()), theirs.end());
    theirs = theirs.mid(0, 12);
    TDefinitionData def;
    def.triggers << c.trigger;
    const QDateTime base =
        QDateTime::fromString(QString::fromLatin1(c.base), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // Asks for as many runs as the tool gave, since a one-time trigger has a single one.
    const QList<QDateTime> ours = OurRuns(def, base, static_cast<int>(theirs.size()));
    ASSERT_FALSE(theirs.isEmpty()) << expressions.join(u'|').toStdString();
    EXPECT_EQ(ours, theirs) << c.zone << " " << expressions.join(u'|').toStdString();
  }
}

TEST(RunCalendar, SupersetCoversEveryRun) {
  TTimeZoneScope zone("Europe/Berlin");
  auto everyThird = Trigger(TKind::ttDaily, "2024-03-02T10:00:00");
  // Counted from 2 March, the runs fall on 29 March, 1 April and so on, while the expression names
  // every day.
  everyThird->daysInterval = 3;
  auto lastWeek = LastWeekOfMonth(2);
  auto repeated = Trigger(TKind::ttDaily, "2024-03-30T22:10:00");
  repeated->repetitionInterval = QStringLiteral("PT2H");
  // Offsets of 0, 2 and 4 hours; the one at 6 hours is no longer below the duration. The
  // expression is "*:10:00", every hour.
  repeated->repetitionDuration = QStringLiteral("PT6H");
  for (const auto& t : {everyThird, lastWeek, repeated}) {
    bool exact = true;
    const QStringList expressions = OnCalendarExpressions(*t, exact);
    EXPECT_FALSE(exact);
    TDefinitionData def;
    def.triggers << t;
    // The eight runs of the repeated trigger reach 2 April, nearly a hundred hourly matches after
    // the base. The tool is therefore asked for far more moments than the runs compared.
    const QList<QDateTime> ours = OurRuns(def, QDateTime(QDate(2024, 3, 29), QTime(0, 0)), 8);
    ASSERT_EQ(ours.size(), 8);
    QList<QDateTime> theirs;
    for (const QString& e : expressions)
      theirs += SystemdRuns(e, QStringLiteral("2024-03-29 00:00:00"), 400);
    for (const QDateTime& at : ours)
      EXPECT_TRUE(theirs.contains(at)) << at.toString(Qt::ISODate).toStdString();
  }
}

TEST(RunCalendar, RunsOfATrigger) {
  TTimeZoneScope zone("Europe/Berlin");
  auto t = Trigger(TKind::ttDaily, "2024-03-30T22:10:00");
  t->repetitionInterval = QStringLiteral("PT2H");
  t->repetitionDuration = QStringLiteral("PT5H");
  t->endBoundary = QStringLiteral("2024-03-31T03:00:00");
  // Repetitions run into the next day and across the change to summer time
  // (02:00 does not exist that night); the end boundary cuts them off.
  const QList<QDateTime> runs = TriggerRunsFromDay(*t, QDate(2024, 3, 30));
  QStringList texts;
  for (const QDateTime& at : runs) texts << at.toString(QStringLiteral("dd HH:mm"));
  // The third repetition, four hours after 22:10, lands on 03:10 summer time and so lies past the
  // 03:00 end.
  EXPECT_EQ(texts, QStringList({"30 22:10", "31 00:10"}));
  t->enabled = false;
  EXPECT_TRUE(TriggerRunsFromDay(*t, QDate(2024, 3, 30)).isEmpty());

  TDefinitionData def;
  auto once = Trigger(TKind::ttTime, "2024-05-01T08:00:00");
  def.triggers << once;
  // A run at the base moment itself does not count as next, and a one-time trigger has no other.
  // PreviousRunTime below does accept a run at its own moment.
  EXPECT_EQ(NextRunTime(def, QDateTime(QDate(2024, 5, 1), QTime(8, 0))), QDateTime());
  EXPECT_EQ(PreviousRunTime(def, QDateTime(QDate(2024, 6, 1), QTime(0, 0))),
            QDateTime(QDate(2024, 5, 1), QTime(8, 0)));
  EXPECT_EQ(PreviousRunTime(def, QDateTime(QDate(2024, 5, 1), QTime(7, 59))), QDateTime());
  // The trigger stays enabled, so the definition's own switch alone must suppress the run of 1
  // May.
  def.settings->enabled = false;
  EXPECT_EQ(NextRunTime(def, QDateTime(QDate(2024, 4, 1), QTime(0, 0))), QDateTime());
}

// The boundaries of the calendar rules, one day each.
TEST(RunCalendar, BoundariesOfTheCalendarRules) {
  TTimeZoneScope zone("UTC");
  // Every other week from a Wednesday: weeks count from the Monday before the start.
  auto fortnightly = Trigger(TKind::ttWeekly, "2024-01-03T08:00:00");
  // The weeks start on 1 January. The 7th is 6 days on, week 0, and runs; the 8th and 14th are in
  // week 1 and do not; the 15th is 14 days on, week 2, and runs again.
  fortnightly->weeksInterval = 2;
  fortnightly->daysOfWeek = 1 | 2;  // Sunday, Monday
  // The last week of a month: its last seven days.
  auto lastWeek = LastWeekOfMonth(127);
  // Repetitions up to the end boundary, a run at the very end included.
  auto ending = Trigger(TKind::ttDaily, "2024-05-01T08:00:00");
  ending->repetitionInterval = QStringLiteral("PT1H");
  // Without the end boundary there would be runs at 08:00, 09:00 and 10:00.
  ending->repetitionDuration = QStringLiteral("PT3H");
  ending->endBoundary = QStringLiteral("2024-05-01T09:00:00");
  const struct {
    std::shared_ptr<TTriggerData> trigger;
    QDate day;
    // Expected runs as day and time; an empty list means that the trigger does not start on that
    // day.
    QStringList runs;
  } cases[] = {
      {fortnightly, QDate(2024, 1, 7), {"07 08:00"}},
      {fortnightly, QDate(2024, 1, 8), {}},
      {fortnightly, QDate(2024, 1, 14), {}},
      {fortnightly, QDate(2024, 1, 15), {"15 08:00"}},
      {lastWeek, QDate(2024, 1, 24), {}},
      {lastWeek, QDate(2024, 1, 25), {"25 07:00"}},
      {lastWeek, QDate(2024, 2, 22), {}},
      {lastWeek, QDate(2024, 2, 23), {"23 07:00"}},
      {ending, QDate(2024, 5, 1), {"01 08:00", "01 09:00"}},
  };
  for (const auto& c : cases) {
    QStringList texts;
    for (const QDateTime& at : TriggerRunsFromDay(*c.trigger, c.day))
      texts << at.toString(QStringLiteral("dd HH:mm"));
    EXPECT_EQ(texts, c.runs) << c.day.toString(Qt::ISODate).toStdString();
  }
}

TEST(RunCalendar, TimerSettings) {
  TDefinitionData def;
  auto boot = Trigger(TKind::ttBoot, "");
  def.triggers << boot;
  // A boot trigger alone yields no timer text at all.
  EXPECT_EQ(TimerUnitText(def), QString());
  auto logon = Trigger(TKind::ttLogon, "");
  logon->delay = QStringLiteral("PT2M");
  auto daily = Trigger(TKind::ttDaily, "2024-01-01T08:30:00");
  daily->randomDelay = QStringLiteral("PT10M");
  def.triggers << logon << daily;
  def.settings->startWhenAvailable = true;
  const QString text = TimerUnitText(def);
  EXPECT_TRUE(text.contains(QStringLiteral("OnCalendar=*-*-* 08:30:00\n")));
  EXPECT_TRUE(text.contains(QStringLiteral("OnStartupSec=120\n")));
  EXPECT_TRUE(text.contains(QStringLiteral("RandomizedDelaySec=600\n")));
  EXPECT_TRUE(text.contains(QStringLiteral("Persistent=true\n")));
  // The definition shares this trigger, so the change reaches it without adding the trigger again.
  daily->enabled = false;
  def.settings->startWhenAvailable = false;
  EXPECT_FALSE(TimerUnitText(def).contains(QStringLiteral("OnCalendar")));
  EXPECT_FALSE(TimerUnitText(def).contains(QStringLiteral("Persistent")));
}

}  // namespace
