/*
 * Checks placeholder expansion at fixed moments, so the date and time results can be literals;
 * names and folders depend on the machine and are compared with the functions that supply them.
 * The date cases go through Expand, which also fixes the locale. The last two tests walk the
 * tables themselves, so new or moved entries are covered without a row of their own.
 */
#include "foundation/placeholders.h"

#include <gtest/gtest.h>

#include "foundation/shell_folders.h"
#include "foundation/system_services.h"
#include "tests/support/qt_printers.h"

namespace {

QDateTime At(int y, int m, int d, int hh = 13, int mm = 5, int ss = 9) {
  return QDateTime(QDate(y, m, d), QTime(hh, mm, ss));
}

// The C locale gives English day and month names on every machine, which the expected texts rely
// on.
QString Expand(const char* text, std::int64_t counter, const QDateTime& now) {
  return ExpandDatePlaceholders(QString::fromUtf8(text), counter, now, QLocale::c());
}

TEST(Placeholders, DateAndTimeValues) {
  const QDateTime now = At(2024, 6, 15, 7, 8, 9);  // a Saturday
  struct TCase {
    const char* text;
    const char* expected;
  };
  // Day 167 is the 152 days from January to May of a leap year plus 15. The lone "%" in the last
  // row starts no placeholder and has to survive.
  const TCase cases[] = {
      {"%date%_%time%", "2024-06-15_070809"},
      {"%DATE%/%Date%", "2024-06-15/2024-06-15"},
      {"%hour%:%minute%", "07:08"},
      {"%dow% %ldow% %dnw%", "Sat Saturday 6"},
      {"%day% %week% %dom% %wom%", "167 24 15 3"},
      {"%month% %lmonth% %year%", "06 June 2024"},
      {"%yaw%", "2024-24"},
      {"a%volume%b%mode%c%d#?%", "abc"},
      {"100%", "100%"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Expand(c.text, 0, now), QString::fromUtf8(c.expected)) << c.text;
}

TEST(Placeholders, IsoWeeksAtTheEndsOfTheYear) {
  struct TCase {
    QDate date;
    const char* yaw;
    const char* week;
  };
  // ISO week 1 is the week with the year's first Thursday, so early January can belong to the old
  // year and late December to the new one: Saturday 2 January 2021 is still in week 53 of 2020.
  const TCase cases[] = {
      {QDate(2021, 1, 2), "2020-53", "53"},  {QDate(2024, 12, 30), "2025-01", "01"},
      {QDate(2024, 6, 15), "2024-24", "24"}, {QDate(2026, 1, 1), "2026-01", "01"},
      {QDate(2027, 1, 3), "2026-53", "53"},  {QDate(2022, 1, 2), "2021-52", "52"},
  };
  for (const auto& c : cases) {
    const QDateTime now(c.date, QTime(12, 0));
    EXPECT_EQ(Expand("%yaw%", 0, now), QString::fromUtf8(c.yaw)) << c.date.toString().toStdString();
    EXPECT_EQ(Expand("%week%", 0, now), QString::fromUtf8(c.week));
  }
}

TEST(Placeholders, WeekOfMonthCountsMondayWeeks) {
  // September 2024 begins on a Sunday: the 1st is in week 1, Monday the 2nd in week 2.
  EXPECT_EQ(Expand("%wom%", 0, At(2024, 9, 1)), "1");
  EXPECT_EQ(Expand("%wom%", 0, At(2024, 9, 2)), "2");
  // (30 - 1 + 7 - 1) / 7 + 1 = 6, the highest week a month can reach.
  EXPECT_EQ(Expand("%wom%", 0, At(2024, 9, 30)), "6");
  EXPECT_EQ(Expand("%wom%", 0, At(2024, 4, 1)), "1");  // a Monday
}

TEST(Placeholders, CyclicCounters) {
  const QDateTime tenthDay = At(2024, 1, 10);  // day 10 of the year, ISO week 2, month 1
  struct TCase {
    const char* text;
    std::int64_t counter;
    const char* expected;
  };
  // On day 10 a cycle of 7 gives (10 - 1) % 7 + 1 = 3, and a cycle of 100 gives 10 padded to three
  // digits. "%v#" goes by the counter instead of the date: 4 in a cycle of 3 is back at 1.
  const TCase cases[] = {
      {"b%d#7%", 1, "b3"},       {"b%d#14%", 1, "b10"},
      {"b%d#100%", 1, "b010"},   {"%D#7%", 1, "3"},
      {"%w#2%-%m#3%", 1, "2-1"}, {"v%v#3%", 4, "v1"},
      {"v%v#3%", 3, "v3"},       {"v%v#3%", 0, "v%v#3%"},        // no counter: left as written
      {"%d#7%+%d#7%", 1, "3+3"}, {"%d#7%+%d#3%", 1, "3+%d#3%"},  // only the first stem is evaluated
      {"x%d#a%y", 1, "xy"},      {"x%d#%y", 1, "xy"},
      {"x%d#7", 1, "x%d#7"},  // no closing "%"
      {"x%d#0%y", 1, "xy"},   // a cycle of length 0 has no position
      {"x%v#-2%y", 5, "xy"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Expand(c.text, c.counter, tenthDay), QString::fromUtf8(c.expected)) << c.text;
}

TEST(Placeholders, UserAndComputer) {
  const QDateTime now = At(2024, 6, 15);
  const QString user = GetLoginName(), computer = GetLocalComputerName();
  // With an empty name the comparisons below would also pass if the placeholder were merely
  // removed.
  ASSERT_FALSE(user.isEmpty());
  EXPECT_EQ(Expand("%user%@%computer%", 0, now), user + u'@' + computer);
  EXPECT_EQ(Expand("%USERNAME%@%computername%", 0, now), user + u'@' + computer);
  // Folder expansion drops the two short forms but fills in "%username%", hence the double slash.
  EXPECT_EQ(ExpandPathPlaceholders("/a/%user%%computer%/%username%"), "/a//" + user);
}

TEST(Placeholders, FoldersOfTheUser) {
  EXPECT_EQ(ExpandPathPlaceholders(""), "");
  EXPECT_EQ(ExpandPathPlaceholders("%PersPath%/Backup"),
            GetShellFolder(CSIDL_PERSONAL) + "/Backup");
  EXPECT_EQ(ExpandPathPlaceholders("%apppath%|%appdata%"),
            GetShellFolder(CSIDL_APPDATA) + u'|' + GetShellFolder(CSIDL_APPDATA));
  EXPECT_EQ(ExpandPathPlaceholders("%profile%|%userprofile%"),
            GetShellFolder(CSIDL_PROFILE) + u'|' + GetShellFolder(CSIDL_PROFILE));
  EXPECT_EQ(ExpandPathPlaceholders("%localappdata%"), GetShellFolder(CSIDL_LOCAL_APPDATA));
  EXPECT_FALSE(ExpandPathPlaceholders("%progpath%").endsWith(u'/'));
  EXPECT_FALSE(ExpandPathPlaceholders("%progpath%").contains(u'%'));
  // Folder expansion leaves date placeholders in place for the other routine.
  EXPECT_EQ(ExpandPathPlaceholders("%date%"), "%date%");
}

TEST(Placeholders, Tests) {
  struct TCase {
    const char* text;
    bool has;
  };
  // "%mode%" counts although it expands to nothing, and "%d#" is enough without a length; "%d-7%"
  // lacks the "#".
  const TCase cases[] = {
      {"KV-Zip-%date%", true}, {"%Year%", true}, {"%time%", true}, {"%mode%", true},
      {"%d#", true},           {"%V#12%", true}, {"none", false},  {"%perspath%", false},
      {"%dest%", false},       {"%d-7%", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(HasDatePlaceholders(QString::fromUtf8(c.text)), c.has) << c.text;

  EXPECT_EQ(PathBeforePlaceholder("/backup/%date%/file"), "/backup/");
  EXPECT_EQ(PathBeforePlaceholder("%apppath%/x"), "");
  EXPECT_EQ(PathBeforePlaceholder("/backup/x"), "/backup/x");

  EXPECT_EQ(ZeroPadInt(3, 7), "007");
  EXPECT_EQ(ZeroPadInt(2, 12345), "12345");
  EXPECT_EQ(ZeroPadInt(4, 5000000000LL), "5000000000");
  EXPECT_EQ(RemoveDots("Mo.Di."), "MoDi");
}

// Every placeholder that the dialog offers for dates, times and folders is expanded,
// written in any case.
TEST(Placeholders, EveryOfferedPlaceholderIsReplaced) {
  const QDateTime now(QDate(2026, 3, 9), QTime(7, 5, 3));
  auto expanded = [&](const auto& table, auto expand) {
    for (const TPlaceholder& entry : table) {
      // Upper case lets the same pass show that letter case is ignored.
      const QString placeholder = entry.placeholder.toString().toUpper();
      // Only the disappearance is checked, since some entries are meant to become empty.
      EXPECT_FALSE(expand(placeholder).contains(placeholder, Qt::CaseInsensitive))
          << placeholder.toStdString();
    }
  };
  auto dates = [&](const QString& text) {
    return ExpandDatePlaceholders(text, 1, now, QLocale::c());
  };
  expanded(DatePlaceholders, dates);
  expanded(TimePlaceholders, dates);
  expanded(PathPlaceholders, ExpandPathPlaceholders);
  expanded(SystemPlaceholders, ExpandPathPlaceholders);
}

TEST(Placeholders, DeviceTableFollowsTheDateTable) {
  EXPECT_EQ(DevicePlaceholders[0].placeholder, u"%device%");
  for (std::size_t i = 1; i < DevicePlaceholders.size(); ++i)
    EXPECT_EQ(DevicePlaceholders[i].placeholder, DatePlaceholders[i - 1].placeholder);
  // Fails if the copied range runs on into "%user%", the next date entry.
  EXPECT_EQ(DevicePlaceholders.back().placeholder, u"%year%");
}

}  // namespace
