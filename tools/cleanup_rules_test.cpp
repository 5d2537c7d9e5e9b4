/*
 * These tests pin the limits of the clean-up rules: age modes, dated security copies and type
 * selection. Most run as tables whose rows sit just on either side of a limit. The fixture fixes
 * the time zone, because the age limits are local midnights and would otherwise move with the
 * machine's own zone.
 */
#include "tools/cleanup_rules.h"

#include <gtest/gtest.h>

#include "platform/testing/qt_printers.h"
#include "platform/testing/scoped_zone.h"

namespace {

// A zone whose clocks went forward on 2024-03-31.
class CleanupRules : public testing::Test {
 protected:
  static qint64 Utc(int y, int mo, int d, int h, int mi, int s) {
    // Built in UTC, so the file times do not depend on the zone under test; only the limits do.
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC).toSecsSinceEpoch();
  }
  TScopedZone m_zone{"Europe/Berlin"};
};

TEST_F(CleanupRules, AgeModesAreOlderThanLocalMidnights) {
  const QDateTime now(QDate(2024, 4, 1), QTime(12, 0), Qt::LocalTime);
  // The rows mostly come in pairs one second apart. A time exactly on the limit is not older, so
  // modes 1 to 5 leave it out, while mode 6 takes it.
  struct TCase {
    int mode, count;
    QDate date;
    qint64 t;
    bool selected;
  } cases[] = {
      // 1 day: 2024-03-31 00:00 winter time is 23:00 UTC the day before.
      {1, 1, {}, Utc(2024, 3, 30, 22, 59, 59), true},
      {1, 1, {}, Utc(2024, 3, 30, 23, 0, 0), false},
      // 1 week: 2024-03-25; 1 month: 2024-03-01; 1 year: 2023-04-01 in summer time.
      {2, 1, {}, Utc(2024, 3, 24, 22, 59, 59), true},
      {2, 1, {}, Utc(2024, 3, 24, 23, 0, 0), false},
      {3, 1, {}, Utc(2024, 2, 29, 22, 59, 59), true},
      {3, 1, {}, Utc(2024, 2, 29, 23, 0, 0), false},
      {4, 1, {}, Utc(2023, 3, 31, 21, 59, 59), true},
      {4, 1, {}, Utc(2023, 3, 31, 22, 0, 0), false},
      // Before and since a date of summer time.
      {5, 1, QDate(2024, 4, 1), Utc(2024, 3, 31, 21, 59, 59), true},
      {5, 1, QDate(2024, 4, 1), Utc(2024, 3, 31, 22, 0, 0), false},
      {6, 1, QDate(2024, 4, 1), Utc(2024, 3, 31, 22, 0, 0), true},
      {6, 1, QDate(2024, 4, 1), Utc(2024, 3, 31, 21, 59, 59), false},
      // All; a mode outside the table selects nothing.
      {0, 1, {}, Utc(2100, 1, 1, 0, 0, 0), true},
      {7, 1, {}, Utc(2000, 1, 1, 0, 0, 0), false},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(MatchesAgeFilter(CleanupAgeSelection(c.mode, c.count, c.date, now, false), c.t),
              c.selected)
        << "mode " << c.mode << " at " << c.t;
  // With rootDirs set, only the opening words of the text change.
  EXPECT_EQ(CleanupAgeSelection(2, 3, {}, now, true).Text,
            "Only root directories older than 3 weeks");
  EXPECT_EQ(CleanupAgeSelection(2, 1, {}, now, false).Text, "Only files older than 1 week");
}

TEST_F(CleanupRules, DatedSecurityCopiesAtTheirLimit) {
  const QDate today(2024, 3, 31);
  // Two weeks before 31 March is 17 March. One month before would be 31 February, which Qt moves
  // back to the 29th, the last day of that month in 2024. A year is taken as twelve months.
  EXPECT_EQ(SecAgeLimit({2, 0, true}, today), QDate(2024, 3, 17));
  EXPECT_EQ(SecAgeLimit({1, 1, true}, today), QDate(2024, 2, 29));
  EXPECT_EQ(SecAgeLimit({1, 2, true}, today), QDate(2023, 3, 31));
  const QDate limit(2024, 3, 17);
  // A date equal to the limit is not old. The date may start anywhere and be followed by a time,
  // and 30 February fits the digit pattern but is no date, so that name is not old.
  struct TCase {
    const char* name;
    bool old;
  } folders[] = {
      {"bak~2024-03-16", true},  {"bak~2024-03-17", false}, {"x2024-03-16-12-00", true},
      {"bak~2024-02-30", false}, {"bak~no-date", false},
  };
  for (const TCase& c : folders) EXPECT_EQ(DatedFolderIsOld(c.name, limit), c.old) << c.name;

  TSecSettings bak;
  bak.Selection = {TSecSelection::ssFiles};
  bak.FileSuffix = "bak-%bdate%_%btime%";
  bak.GetBDateSeparator();
  TSecSettings sync;
  sync.Selection = {TSecSelection::ssFiles};
  sync.FileSuffix = "sync%bdate%";
  sync.GetBDateSeparator();
  // In "report2023.txt.bak-2024-03-16.doc" the search starts at "bak-", which keeps the earlier
  // digits out of it. Where that lead is missing, as in "plain-2020-01-01.txt", the search starts
  // at the beginning of the name, so such a name can still be old.
  TCase files[] = {
      {"report.bak-2024-03-16_10-20-30.txt", true},
      {"report.bak-2024-03-17_10-20-30.txt", false},
      {"report2023.txt.bak-2024-03-16.doc", true},
      {"data.sync2024-03-10", true},
      {"data.sync2024-03-18", false},
      {"plain-2020-01-01.txt", true},  // the date ends the name part before "."
      {"nodate.bak-x.txt", false},
  };
  for (const TCase& c : files) EXPECT_EQ(DatedFileIsOld(c.name, bak, sync, limit), c.old) << c.name;
  // Without ssFiles, or without "%bdate%", a name carries no backup date.
  bak.Selection = {};
  sync.FileSuffix = "sync";
  EXPECT_FALSE(DatedFileIsOld("report.bak-2024-03-16_10-20-30.txt", bak, sync, limit));
}

TEST_F(CleanupRules, TypeSelection) {
  const QStringList types{"doc", "TXT"};
  EXPECT_TRUE(TypeMatches(kTypesAll, types, "a.zip"));
  EXPECT_TRUE(TypeMatches(kTypesOnly, types, "a.DOC"));
  EXPECT_TRUE(TypeMatches(kTypesOnly, types, "a.txt"));
  EXPECT_FALSE(TypeMatches(kTypesOnly, types, "a.zip"));
  // This name is all base and no extension, so it does not match the listed "doc".
  EXPECT_FALSE(TypeMatches(kTypesOnly, types, "doc"));
  EXPECT_FALSE(TypeMatches(kTypesExcept, types, "b.Txt"));
  EXPECT_TRUE(TypeMatches(kTypesExcept, types, "b.gz"));
}

}  // namespace
