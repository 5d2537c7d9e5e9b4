/*
 * Exercises the naming of security copies with fixed times and fixed default settings, so no
 * result depends on the clock or on the running program's configuration. Counter tests go through
 * parsing and through a build and parse round trip; suffix tests cover expansion, removal and
 * recognition. The task file tests write a real file into a temporary folder and read it back.
 * Most tests compare literal names, which makes them the quickest guide to the formats.
 */
#include "task/sec_naming.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "foundation/unicode_ini_file.h"
#include "platform/testing/qt_printers.h"
#include "task/date_texts.h"

namespace {

// Filled by position: backup prefix, synchronisation prefix, backup suffix, synchronisation
// suffix. Reordering the fields of the settings type would silently swap these values.
const TKvSecCopySettings kDefaults{QStringLiteral("~"), QStringLiteral("_"), QStringLiteral("bak"),
                                   QStringLiteral("sync")};

// Builds the time in UTC, so expected names are the same in every time zone.
TDateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  return QtToDateTime(QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC));
}

// Beware of the order: the numbers are listed as maximum, minimum, age, while the stored text has
// the age before the minimum. "bak-#12/3/2" therefore goes with 12, 2, 3.
struct CounterCase {
  const char* stored;
  const char* suffix;
  int maxHist, minHist, age;
};

TEST(SecCounter, ParsesStoredForms) {
  // Besides complete forms the table holds the fallbacks: a zero count gives 1, text in place of
  // numbers gives age 0 and minimum 1, and "bak/7" without its second slash has its age ignored
  // but is still cut to "bak".
  const CounterCase cases[] = {
      {"bak", "bak", 1, 1, 0},         {"bak-#12/3/2", "bak-#", 12, 2, 3},
      {"bak-#0", "bak-#", 1, 1, 0},    {"bak/4/", "bak", 1, 1, 4},
      {"bak/4/1", "bak", 1, 1, 4},     {"bak-#5", "bak-#", 5, 1, 0},
      {"bak-#/4/2", "bak-#", 1, 2, 4}, {"bak-#3/x/y", "bak-#", 3, 1, 0},
      {"bak/7", "bak", 1, 1, 0},
  };
  for (const auto& c : cases) {
    QString suffix = QString::fromLatin1(c.stored);
    // Start values of -1 match no expected result, so an output left unset would show up.
    int maxHist = -1, minHist = -1, age = -1;
    ParseSecCounter(suffix, maxHist, minHist, age);
    EXPECT_EQ(suffix, QString::fromLatin1(c.suffix)) << c.stored;
    EXPECT_EQ(maxHist, c.maxHist) << c.stored;
    EXPECT_EQ(minHist, c.minHist) << c.stored;
    EXPECT_EQ(age, c.age) << c.stored;
  }
}

TEST(SecCounter, BuildsWhatParsingReadsBack) {
  EXPECT_EQ(BuildSecCounter("bak-#", 1, 1, 0), "bak-#");
  EXPECT_EQ(BuildSecCounter("bak-#", 3, 1, 2), "bak-#3/2/1");
  // The stored text is left empty in these rows because BuildSecCounter produces it. The last row
  // uses the largest count that parsing can read back, 99.
  const CounterCase cases[] = {{"", "bak-#", 12, 2, 3},
                               {"", "bak-#", 1, 1, 5},
                               {"", "bak", 1, 1, 0},
                               {"", "bak-#", 99, 99, 999}};
  for (const auto& c : cases) {
    QString suffix = BuildSecCounter(c.suffix, c.maxHist, c.minHist, c.age);
    int maxHist, minHist, age;
    ParseSecCounter(suffix, maxHist, minHist, age);
    EXPECT_EQ(suffix, QString::fromLatin1(c.suffix));
    EXPECT_EQ(maxHist, c.maxHist);
    EXPECT_EQ(age, c.age);
    // The minimum is stored only together with an age, so without one there is nothing to compare.
    if (c.age > 0) {
      EXPECT_EQ(minHist, c.minHist);
    }
  }
}

TEST(SecSuffix, RemovesAndRecognisesSuffixes) {
  EXPECT_EQ(RemoveSecSuffix("report.bak.docx", "bak"), "report.docx");
  EXPECT_EQ(RemoveSecSuffix("report.docx.bak", "bak"), "report.docx");
  // The base of "bak-%fdate%" is "bak-". Removal runs from its dot to the next one, which takes
  // the whole expanded date along.
  EXPECT_EQ(RemoveSecSuffix("report.bak-2024-03-01-10-15.docx", "bak-%fdate%"), "report.docx");
  EXPECT_EQ(RemoveSecSuffix("report.BAK-07.docx", "bak-#"), "report.docx");
  EXPECT_EQ(RemoveSecSuffix("report.docx", "bak"), "report.docx");

  EXPECT_EQ(GetSuffixBase("bak-%fdate%#"), "bak-");
  EXPECT_EQ(GetSuffixBase("bak-#"), "bak-");
  EXPECT_EQ(GetSuffixBase("bak"), "bak");
  EXPECT_TRUE(HasSecSuffix("report.Bak.docx", "bak", false));
  // Dropping the extension first removes ".bak" itself, so nothing is left to find; the next line
  // finds it in the full name.
  EXPECT_FALSE(HasSecSuffix("report.docx.bak", "bak", true));
  EXPECT_TRUE(HasSecSuffix("report.docx.bak", "bak", false));
  // A suffix that starts with a placeholder has no base and so never counts as present.
  EXPECT_FALSE(HasSecSuffix("report.bak.docx", "%fdate%", false));
}

TEST(SecSuffix, ExpandsPlaceholdersInAnyCase) {
  // The 59 seconds check that "%fdate%" ends at the minute and cuts instead of rounding: the
  // expected text has 10-15, not 10-16.
  const TDateTime fileTime = At(2024, 3, 1, 10, 15, 59);
  const TDateTime now = At(2025, 1, 2, 3, 4, 5);
  EXPECT_EQ(ExpandBakFileSuffix("bak-%FDate%_%bdate%_%BTIME%", fileTime, now, kDefaults),
            "bak-2024-03-01-10-15_2025-01-02_03-04-05");
  EXPECT_EQ(ExpandBakFileSuffix("", fileTime, now, kDefaults), "bak");
  // Folder suffixes have no file time to insert, so "%fdate%" must come through untouched.
  EXPECT_EQ(ExpandDirSuffix("%bdate%-%fdate%", now, kDefaults), "2025-01-02-%fdate%");
  EXPECT_EQ(ExpandDirSuffix("", now, kDefaults), "bak");
  EXPECT_EQ(ExpandSyncDirSuffix("old-%fdate%", fileTime, now), "-old-2024-03-01-10-15");
  EXPECT_EQ(ExpandSyncDirSuffixNoTime("old-%btime%", now), "-old-03-04-05");
  // Synchronisation suffixes stay empty without even a separator, unlike the backup ones above,
  // which fall back to "bak".
  EXPECT_EQ(ExpandSyncDirSuffix("", fileTime, now), "");
  EXPECT_EQ(ExpandSyncCopySuffix("", fileTime, now), "");
  EXPECT_EQ(BakSuffixMask("bak-%fdate%-%bdate%-%btime%"),
            "bak-\?\?\?\?-\?\?-\?\?-\?\?-\?\?-\?\?\?\?-\?\?-\?\?-\?\?-\?\?-\?\?");
  EXPECT_EQ(BakSuffixMask(""), "");
  EXPECT_EQ(SyncSuffixMask("", kDefaults), "sync");
}

TEST(SecSuffix, NamesSyncCopies) {
  const TDateTime fileTime = At(2024, 3, 1, 10, 15);
  const TDateTime now = At(2025, 1, 2);
  EXPECT_EQ(MakeSyncCopyName("data.txt", "sync", fileTime, now), "data.sync.txt");
  EXPECT_EQ(MakeSyncCopyName("data.txt", "+sync", fileTime, now), "data.txt.sync");
  EXPECT_EQ(MakeSyncCopyName("data.txt", "s-%fdate%", fileTime, now),
            "data.s-2024-03-01-10-15.txt");
  // Without an extension to insert before, the suffix simply ends the name.
  EXPECT_EQ(MakeSyncCopyName("README", "sync", fileTime, now), "README.sync");
}

TEST(SecSuffix, RecognisesSyncCopies) {
  struct Case {
    const char* name;
    const char* suffix;
    bool zip, compressed, encrypted;
    // States the positive answer, whereas the function under test returns the opposite; the
    // comparison below negates it.
    bool isCopy;
  } const cases[] = {
      {"data.sync.txt", "sync", false, false, false, true},
      {"data.txt.sync", "sync", false, false, false, true},
      {"data.txt", "sync", false, false, false, false},
      {"data.s-2024-03-01-10-15.txt", "s-%fdate%", false, false, false, true},
      {"data.s-2024-03-01.txt", "s-%fdate%", false, false, false, false},
      {"data.txt.sync.zip", "+sync", true, false, false, true},
      {"data.txt.sync.gze", "+sync", false, true, false, true},
      {"data.txt.sync.enc", "+sync", false, false, true, true},
      {"data.txt.zip", "+sync", true, false, false, false},
      {"data.sync.txt", "", false, false, false, true},
  };
  // Two rows differ only in their date: the one without hour and minute is too short for the mask
  // of "%fdate%" and must be refused. The row with the empty suffix is recognised through the
  // default "sync".
  for (const auto& c : cases)
    EXPECT_EQ(IsNotSyncSecCopy(c.name, c.suffix, c.zip, c.compressed, c.encrypted, kDefaults),
              !c.isCopy)
        << c.name << " / " << c.suffix;
}

TEST(IsoDate, ReadsOnlyRealDates) {
  QDate date;
  // Index 5 skips "~bak-", so reading starts at the year.
  EXPECT_TRUE(ScanIsoDate("~bak-2024-02-29", 5, date));
  EXPECT_EQ(date, QDate(2024, 2, 29));
  EXPECT_FALSE(ScanIsoDate("~bak-2024-02-30", 5, date));
  EXPECT_FALSE(ScanIsoDate("~bak-2024-1x-01", 5, date));
  EXPECT_FALSE(ScanIsoDate("~bak-2024-01", 5, date));
  // Still the leap day read first, after three failures: an impossible day, a letter in the month
  // and a text that is too short.
  EXPECT_EQ(date, QDate(2024, 2, 29));

  std::int64_t seconds = -1;
  EXPECT_TRUE(ScanIsoDateUnix("1970-01-02", 0, seconds));
  EXPECT_EQ(seconds, 86400);
  EXPECT_FALSE(ScanIsoDateUnix("1970-13-02", 0, seconds));
  // Unlike the date version, the seconds are overwritten on failure, here from 86400 to 0.
  EXPECT_EQ(seconds, 0);
}

TEST(TaskSecSettings, ReadsNamingOfATaskFile) {
  QTemporaryDir dir;
  const QString file = dir.filePath("task.buj");
  {
    TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(file, true);
    // SyncPrefix is deliberately not written, so the "_" in the expected "_sync" has to come from
    // the defaults.
    ini.WriteString("Global", "BakPrefix", "old");
    ini.WriteString("Global", "BakSuffix", "v-#5/4/2");
    ini.WriteString("Global", "SyncSuffix", "gone");
    ini.Destroy();
  }
  TSecSettings bak, sync;
  // Both fields start with values that the call must reset to empty and sdNone.
  bak.Selection.insert(TSecSelection::ssFiles);
  bak.DirMode = TSecDirMode::sdRootDate;
  ReadTaskSecSettings(file, bak, sync, kDefaults);
  EXPECT_EQ(bak.DirMode, TSecDirMode::sdNone);
  EXPECT_EQ(bak.Selection, TSecSelections{});
  EXPECT_EQ(bak.DirPrefix, "oldbak");
  EXPECT_EQ(bak.FileSuffix, "v-#5");
  EXPECT_EQ(sync.DirPrefix, "_sync");
  EXPECT_EQ(sync.FileSuffix, "gone");

  // The same objects are used again, so anything left from the first file, such as "old", would
  // fail the checks.
  ReadTaskSecSettings(dir.filePath("missing.buj"), bak, sync, kDefaults);
  EXPECT_EQ(bak.DirPrefix, "~bak");
  EXPECT_EQ(bak.FileSuffix, "bak");
  EXPECT_EQ(sync.FileSuffix, "sync");
}

TEST(TaskSecSettings, InitialisesFromProgramDefaults) {
  TSecSettings bak, sync;
  bak.Selection.insert(TSecSelection::ssDirs);
  InitBakSecSettings(bak, kDefaults);
  EXPECT_EQ(bak.DirPrefix, "~");
  EXPECT_EQ(bak.DirSuffix, "bak");
  EXPECT_EQ(bak.FileSuffix, "bak");
  EXPECT_EQ(bak.MaxHist, 1);
  // Initialising keeps the selection, in contrast to ReadTaskSecSettings, which empties it.
  EXPECT_TRUE(bak.Selection.contains(TSecSelection::ssDirs));
  InitSyncSecSettings(sync, kDefaults);
  EXPECT_EQ(sync.DirPrefix, "_");
  EXPECT_EQ(sync.DirSuffix, "");
  EXPECT_EQ(sync.FileSuffix, "sync");
}

}  // namespace

TEST(SecHistory, NumbersHaveTwoDigitsFromTenCopiesOn) {
  // The rows sit on both sides of the change of width: 9 copies give one digit, 10 give two. Width
  // follows the size of the history and not n, hence "01" for the first of ten.
  const struct {
    int maxHist;
    int n;
    const char* name;
  } cases[] = {
      {2, 1, "/s/report.bak-1.txt"},   {9, 9, "/s/report.bak-9.txt"},
      {10, 1, "/s/report.bak-01.txt"}, {10, 10, "/s/report.bak-10.txt"},
      {11, 9, "/s/report.bak-09.txt"}, {99, 99, "/s/report.bak-99.txt"},
  };
  for (const auto& c : cases) {
    const int width = HistoryWidth(c.maxHist);
    EXPECT_EQ(HistoryName("/s", "report.txt", ".bak-#", QString(), c.n, width), c.name)
        << c.maxHist << "/" << c.n;
  }
  // The method's extension follows the whole name.
  EXPECT_EQ(HistoryName("/s", "a.txt", ".#", ".gz", 3, 1), "/s/a.3.txt.gz");
}
