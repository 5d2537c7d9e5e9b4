/*
 * Checks the schedule page rules against a fixed calendar, mostly December 14, 2026, so that
 * weekday results can be worked out by hand. The time-dependent rules run through case tables: one
 * follows a new kind from its defaults to its next start, the other stores a page into a fresh
 * slot. The remaining tests cover the combo mappings with their fallbacks, the question before a
 * change, and the layout of the text table.
 */
#include "app/schedule_page_rules.h"

#include <gtest/gtest.h>

#include "foundation/date_format.h"

namespace {

// 2026-12-14 is a Monday.
TDateTime At(int day, int hour, int minute = 0, int second = 0) {
  return ToDateTime(QDate(2026, 12, day), QTime(hour, minute, second));
}
// Weekday bits start at Monday, so these two are bit 0 and bit 1.
constexpr quint32 kMonday = 1;
constexpr quint32 kTuesday = 2;

// NextTime starts at December 1, a date that no case computes, so a kept value can be told from a
// new one. The clock captures now by value and stays valid after the return. The table test also
// relies on the name Daily coming from the path.
TAutoTask Slot(TAutoStart kind, TDateTime now) {
  TAutoTask slot(QStringLiteral("/tasks/Daily.buj"), [now] { return now; });
  slot.BuProcess = kind;
  slot.NextTime = At(1, 0);
  return slot;
}

}  // namespace

// Choosing a kind sets the page's defaults, and the next start follows from them.
TEST(SchedulePageRules, NewKindGivesItsDefaultsAndNextStart) {
  struct Case {
    TAutoStart kind;
    TDateTime now;
    quint32 weekdays;  // chosen after the defaults; 0 keeps them
    TDateTime next;
    int statusItem;
  };
  // asWeekly and asWeekDay share the same now and weekday in two rows, so their results, the 21st
  // and the 14th, differ by kind alone.
  const Case cases[] = {
      // The picked minute has come (14:37:20 after 14:37:00): tomorrow.
      {TAutoStart::asDailyAt, At(14, 14, 37, 20), 0, At(15, 14, 37), 1},
      {TAutoStart::asLogoff, At(14, 7, 0), 0, At(14, 8, 0), 1},
      {TAutoStart::asLogoff, At(14, 9, 0), 0, At(15, 8, 0), 1},
      {TAutoStart::asLogoff, At(14, 8, 0), 0, At(15, 8, 0), 1},  // 08:00 itself has come
      // On first logon with only today's day: a week later; on first logoff: today.
      {TAutoStart::asWeekly, At(14, 10, 0), kMonday, At(21, 0) + 0.1 / 86400, 0},
      {TAutoStart::asWeekDay, At(14, 10, 0), kMonday, At(14, 0) + 0.1 / 86400, 1},
      {TAutoStart::asWeekDay, At(14, 10, 0), kTuesday, At(15, 0) + 0.1 / 86400, 1},
      {TAutoStart::asLogon, At(14, 10, 0), 0, At(14, 0) + 0.1 / 86400, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    TSlotPage page = PageForNewKind(TSlotPage{}, c.kind, c.now);
    EXPECT_EQ(page.statusWindowItem, c.statusItem);
    EXPECT_TRUE(page.runIfMissed);
    // Applied after PageForNewKind, as when the user changes the days once the defaults are shown.
    if (c.weekdays != 0) page.weekdays = c.weekdays;
    // The tolerance of 1e-9 days is about 0.09 milliseconds, far below the tenth of a second that
    // some expected values carry.
    EXPECT_NEAR(NextTimeOnPageChange(page, c.now), c.next, 1e-9);
  }
  // The 20 seconds are dropped from the picker.
  EXPECT_EQ(PageForNewKind(TSlotPage{}, TAutoStart::asDailyAt, At(14, 14, 37, 20)).picker,
            QTime(14, 37));
  EXPECT_EQ(PageForNewKind(TSlotPage{}, TAutoStart::asDailyAt, At(14, 9)).weekdays, 127u);
  EXPECT_EQ(PageForNewKind(TSlotPage{}, TAutoStart::asByRequest, At(14, 9)).weekdays, 127u);
  EXPECT_EQ(PageForNewKind(TSlotPage{}, TAutoStart::asWeekly, At(14, 9)).weekdays, kMonday);
}

TEST(SchedulePageRules, StoringThePageSetsTheSlotByKind) {
  const TDateTime now = At(14, 10, 30);  // Monday
  struct Case {
    TAutoStart from, to;
    quint32 weekdays;
    QTime picker;
    bool changed;
    TDateTime next;  // 0: kept
    bool runIfMissed;
  };
  // The row from asWeekly to asWeekly counts as unchanged only if a new slot has WeekDay 127. With
  // the picker on 10:30 and now at exactly 10:30, asLogoff goes to the next day.
  const Case cases[] = {
      // First logon: strictly after today, at the current time of day.
      {TAutoStart::asNone, TAutoStart::asWeekly, kMonday, {}, true, At(21, 10, 30), true},
      // First logoff: from today on.
      {TAutoStart::asNone, TAutoStart::asWeekDay, kMonday, {}, true, At(14, 10, 30), true},
      // Unchanged kind and days keep the next start.
      {TAutoStart::asWeekly, TAutoStart::asWeekly, 127, {}, false, 0, true},
      {TAutoStart::asNone, TAutoStart::asDailyAt, 127, QTime(9, 0), true, 0, true},
      {TAutoStart::asNone, TAutoStart::asByRequest, 127, {}, true, 0, false},
      {TAutoStart::asNone, TAutoStart::asLogoff, 127, QTime(11, 0), true, At(14, 11, 0), false},
      {TAutoStart::asNone, TAutoStart::asLogoff, 127, QTime(10, 30), true, At(15, 10, 30), false},
      // A picker that cannot be read: tomorrow 12:00.
      {TAutoStart::asLogon, TAutoStart::asLogon, 127, QTime(), false, At(15, 12, 0), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.to));
    TAutoTask slot = Slot(c.from, now);
    // runIfMissed keeps its default of true, so each false expected below comes from the kind, not
    // from the page.
    TSlotPage page;
    page.name = QStringLiteral("Renamed");
    page.mode = c.to;
    page.weekdays = c.weekdays;
    page.picker = c.picker;
    // Items 4 and 2 differ from the page's defaults 1 and 0, so the checks on AutoEnd and ThPr
    // show that the page's choice was mapped and stored.
    page.statusWindowItem = 4;
    page.priorityItem = 2;
    EXPECT_EQ(StoreSlotPage(slot, page, now), c.changed);
    EXPECT_EQ(slot.BuProcess, c.to);
    EXPECT_EQ(slot.TaskName, QStringLiteral("Renamed"));
    // A 0 in the table stands for the December 1 start that Slot set.
    EXPECT_NEAR(slot.NextTime, c.next == 0 ? At(1, 0) : c.next, 1e-9);
    EXPECT_EQ(slot.RunIfMissed, c.runIfMissed);
    EXPECT_EQ(slot.AutoEnd, TInteraction::iaQuietError);
    EXPECT_EQ(slot.ThPr, TThreadPriority::tpLower);
  }
}

// iaNone and tpIdle are in neither list, and items 5 and 4 are the first indexes past their ends,
// so these four take the fallbacks.
TEST(SchedulePageRules, CombosMapBothWays) {
  EXPECT_EQ(StatusWindowItem(TInteraction::iaNone), 1);
  EXPECT_EQ(StatusWindowItem(TInteraction::iaQuietError), 4);
  EXPECT_EQ(StatusWindowMode(3), TInteraction::iaErrorPrompt);
  EXPECT_EQ(StatusWindowMode(5), TInteraction::iaDelay);
  EXPECT_EQ(PriorityItem(TThreadPriority::tpHigher), 3);
  EXPECT_EQ(PriorityItem(TThreadPriority::tpIdle), 0);
  EXPECT_EQ(PriorityOfItem(1), TThreadPriority::tpLowest);
  EXPECT_EQ(PriorityOfItem(4), TThreadPriority::tpNormal);
}

// The last two cases are the silent ones: a first choice from asNone, and a kind that stays the
// same.
TEST(SchedulePageRules, OnlyDisablingOrChangingAnActiveScheduleIsAsked) {
  const QString name = QStringLiteral("Daily");
  EXPECT_EQ(KindChangeQuestion(TAutoStart::asLogon, TAutoStart::asNone, name),
            QStringLiteral("Do you really want to disable this automatic backup (Daily)?"));
  EXPECT_EQ(KindChangeQuestion(TAutoStart::asLogon, TAutoStart::asDaily, name),
            QStringLiteral("Do you really want to change this automatic backup (Daily)?"));
  EXPECT_TRUE(KindChangeQuestion(TAutoStart::asNone, TAutoStart::asDaily, name).isEmpty());
  EXPECT_TRUE(KindChangeQuestion(TAutoStart::asDaily, TAutoStart::asDaily, name).isEmpty());
}

TEST(SchedulePageRules, TableListsUsedSlotsUnderItsHeading) {
  const TDateTime now = At(14, 10);
  std::vector<TAutoTask> slots;
  // An empty path leaves the slot without a name, so the table skips it.
  for (int i = 0; i < 16; ++i) slots.emplace_back(QString(), [now] { return now; });
  slots[0] = Slot(TAutoStart::asLogon, now);
  // Has a name but no start kind: it is still listed, as Deactivated.
  slots[10] = Slot(TAutoStart::asNone, now);
  slots[10].TaskName = QStringLiteral("Photos");
  slots[11] = Slot(TAutoStart::asWeekly, now);
  slots[11].WeekDay = kMonday | kTuesday;
  const QStringList lines =
      SchedulesTable(slots, QStringLiteral("Korvane 6")).split(QLatin1Char('\n'));
  // Heading, double rule, column titles, dashes and three rows make seven; the eighth is the empty
  // piece after the final line break.
  ASSERT_EQ(lines.size(), 8);
  EXPECT_EQ(lines[0], QStringLiteral("Korvane 6 - Automatic backups"));
  // 9 characters of title, 3 of separator and 17 of text make 29.
  EXPECT_EQ(lines[1], QString(29, QLatin1Char('=')));
  EXPECT_EQ(lines[2], QStringLiteral("     Backup task              Schedule"));
  EXPECT_EQ(lines[4], QStringLiteral(" 1:  Daily                    Always on logon"));
  EXPECT_EQ(lines[5], QStringLiteral("11:  Photos                   Deactivated"));
  // Only the start is compared, which leaves the wording of the weekday list open.
  EXPECT_TRUE(
      lines[6].startsWith(QStringLiteral("12:  Daily                    On first logon on ")));
  EXPECT_EQ(lines[3].size(), lines[6].size());  // the rule is as long as the longest row
  EXPECT_TRUE(lines[7].isEmpty());
}
