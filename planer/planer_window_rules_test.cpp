/*
 * Checks the window's rules on plain values, without opening a window. Several tests start from
 * Weekly, a schedule whose counters are already running, and change a few fields before the next
 * expectation. The window's place is checked by a table of stored rectangles, work areas and
 * expected corners.
 */
#include "planer/planer_window_rules.h"

#include <gtest/gtest.h>

namespace {

// The counters are nonzero so that a test can see them reset; Active and Diff keep their defaults,
// false and true.
TSchedTask Weekly() {
  TSchedTask t;
  t.SName = QStringLiteral("Documents");
  t.Task = QStringLiteral("/home/anna/Korvane/Documents.buj");
  t.Cycles = 4;
  t.Steps = 7;
  t.FirstDay = 5;
  t.NextCyc = 9;
  t.LastFull = 8;
  t.LastDay = 46000;
  return t;
}

TEST(PlanerWindowRulesTest, RowTexts) {
  TSchedTask t = Weekly();
  const QLocale en(QLocale::English);
  EXPECT_EQ(ScheduleColumns(t, en),
            QStringList({QStringLiteral("Documents"), QStringLiteral("Documents.buj"),
                         QStringLiteral(" "), QStringLiteral("4"), QStringLiteral("7"),
                         QStringLiteral("Fri"), QStringLiteral("Diff")}));
  // The same row with the other outcomes: a start exists, the mode is incremental, and a first day
  // of 0 leaves the Start text empty.
  t.Active = true;
  t.Diff = false;
  t.Steps = 5;
  t.FirstDay = 0;
  const QStringList row = ScheduleColumns(t, en);
  EXPECT_EQ(row[2], QStringLiteral("A"));
  EXPECT_EQ(row[5], QString());
  EXPECT_EQ(row[6], QStringLiteral("Incr"));
}

TEST(PlanerWindowRulesTest, TheEditorMakesAScheduleThatStartsOver) {
  TScheduleEdit edit = EditOfSchedule(Weekly());
  EXPECT_EQ(edit.Weekday, 5);
  TSchedTask made = ScheduleOfEdit(edit);
  EXPECT_EQ(made.FirstDay, 5);
  EXPECT_EQ(made.NextCyc, 0);
  EXPECT_EQ(made.LastFull, 0);
  EXPECT_EQ(made.LastDay, 0);
  // Not weekly: the weekday box shows its blank entry and the first day is 0.
  edit.Steps = 10;
  // The window makes the same call when the steps change, with its remembered weekday in place of
  // the 5.
  edit.Weekday = WeekdayForSteps(edit.Steps, 5);
  EXPECT_EQ(edit.Weekday, 0);
  EXPECT_EQ(ScheduleOfEdit(edit).FirstDay, 0);
  EXPECT_EQ(WeekdayForSteps(7, 3), 3);
  EXPECT_EQ(WeekdayForSteps(7, 0), 1);  // the blank entry of an enabled box is Monday
  const TScheduleEdit fresh = NewScheduleEdit();
  EXPECT_EQ(fresh.Cycles, 2);
  EXPECT_EQ(fresh.Steps, 7);
  EXPECT_EQ(fresh.Weekday, 1);
  EXPECT_FALSE(fresh.Diff);
}

TEST(PlanerWindowRulesTest, RowKeptAfterARemoval) {
  EXPECT_EQ(RowAfterRemove(1, 3), 1);
  EXPECT_EQ(RowAfterRemove(3, 3), 2);  // the last row went: the new last one
  EXPECT_EQ(RowAfterRemove(0, 0), -1);
}

TEST(PlanerWindowRulesTest, TheWindowIsFittedIntoTheOnlyMonitor) {
  const QRect work(0, 0, 1280, 984);  // a panel of 40 pixels at the bottom
  const QRect second(1280, 0, 1920, 1080);
  // At 96 ppi the corrected corners keep 50 pixels from the work area's edges: 1280 - 760 - 50 =
  // 470 and 984 - 420 - 50 = 514. At 192 ppi the distance doubles to 100, so the lowest top edge
  // is 464. With two areas or none the stored corner comes back unchanged.
  struct TCase {
    const char* what;
    QRect stored;
    QList<QRect> areas;
    int ppi;
    QPoint expected;
  } cases[] = {
      {"inside", {100, 80, 760, 420}, {work}, 96, {100, 80}},
      {"beyond the right and bottom", {900, 700, 760, 420}, {work}, 96, {470, 514}},
      {"on the left and top edges", {0, 0, 760, 420}, {work}, 96, {50, 50}},
      {"margin at 192 ppi", {-30, 2000, 760, 420}, {work}, 192, {100, 464}},
      {"on the second of two monitors", {1500, 700, 760, 420}, {work, second}, 96, {1500, 700}},
      {"no monitor known", {-500, -400, 760, 420}, {}, 96, {-500, -400}},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(PlanerWindowPlace(c.stored, c.areas, c.ppi), c.expected) << c.what;
}

TEST(PlanerWindowRulesTest, ScheduledStartsMarkTheirSchedules) {
  const QStringList names =
      ActiveScheduleNames({QStringLiteral("Korvane-Schedule-documents"), QStringLiteral("Photos"),
                           QStringLiteral("Other")});
  EXPECT_EQ(names, QStringList({QStringLiteral("documents"), QStringLiteral("Photos"),
                                QStringLiteral("Other")}));
  TSchedules schedules{Weekly(), Weekly()};
  schedules[1].SName = QStringLiteral("Mail");
  // Marked although no registered name matches, so the call has to clear it; "documents" still
  // matches "Documents" despite the case.
  schedules[1].Active = true;
  MarkActiveSchedules(schedules, names);
  EXPECT_TRUE(schedules[0].Active);
  EXPECT_FALSE(schedules[1].Active);
}

TEST(PlanerWindowRulesTest, CommandLinesOfEditAndShortcut) {
  // The path holds a blank but needs no quotes, as the arguments are separate list entries; the
  // shortcut's arguments below are one text and do need them.
  EXPECT_EQ(EditTaskArguments(QStringLiteral("/home/anna/My Tasks/a.buj")),
            QStringList({QStringLiteral("/home/anna/My Tasks/a.buj"),
                         QStringLiteral("-startapp:kvplaner"), QStringLiteral("-edit")}));
  // The part from the last dot counts as an extension and is dropped.
  EXPECT_EQ(ScheduleShortcutName(QStringLiteral("weekly.v2")), QStringLiteral("KvSched-weekly"));
  EXPECT_EQ(ScheduleShortcutArgs(QStringLiteral("My $(week)"), QStringLiteral(" -hide -logmode:1")),
            QStringLiteral("\"My $(week)\" -hide -logmode:1 -interactive"));
}

}  // namespace
