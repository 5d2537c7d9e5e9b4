/*
 * Checks window placement, text cutting, the file time and attribute setters, the extension lookup
 * and the about text. The file tests share a fixture with a scratch folder and a set time zone,
 * and act on the real file system. Times and permissions are read back with lstat and stat, so an
 * error in the setters cannot hide behind a matching error in the reading.
 */
#include "foundation/companion_utils.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTimeZone>

#include "foundation/date_format.h"
#include "platform/file_system.h"
#include "platform/testing/scoped_zone.h"
#include "platform/testing/scratch_dir.h"

namespace {

TEST(FitRectIntoWorkArea, KeepsTheMarginWhereTheWindowCrossesOrTouches) {
  // The work area starts at y 30, not 0, so a calculation that mistakes its height for its bottom
  // edge gives a different result.
  const QRect work(0, 30, 1000, 700);  // right edge 1000, bottom 730
  struct TCase {
    const char* Name;
    QRect Rect;
    int Ppi;
    QPoint Expected;
  };
  // Beyond the right edge, 800 + 300 = 1100 exceeds 1000, so left becomes 1000 - 300 - 50 = 650.
  // At 700 the window ends exactly at 1000, which is no crossing, and it stays. At the bottom, 600
  // + 200 = 800 exceeds 730 and top becomes 730 - 200 - 50 = 480.
  const TCase cases[] = {
      {"inside stays", {100, 100, 300, 200}, 96, {100, 100}},
      {"touching the left edge moves by the margin", {0, 100, 300, 200}, 96, {50, 100}},
      {"the margin scales", {0, 100, 300, 200}, 192, {100, 100}},
      {"beyond the right edge", {800, 100, 300, 200}, 96, {650, 100}},
      {"just inside the right edge stays", {700, 100, 300, 200}, 96, {700, 100}},
      {"beyond the bottom and above the top", {100, 600, 300, 200}, 96, {100, 480}},
      {"above the top", {100, 10, 300, 200}, 96, {100, 80}},
      {"wider than the work area", {-20, 100, 1200, 200}, 96, {50, 100}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(FitRectIntoWorkArea(work, c.Ppi, c.Rect), c.Expected);
  }
}

TEST(DeletedStr, CutsByOneBasedIndex) {
  // Index 2 with count 3 removes "bcd". The next line asks for more than is left and loses only
  // "ef"; the remaining calls have an index outside 1 to 6 or a count of 0 and return the text
  // unchanged.
  EXPECT_EQ(DeletedStr("abcdef", 2, 3), "aef");
  EXPECT_EQ(DeletedStr("abcdef", 5, 10), "abcd");
  EXPECT_EQ(DeletedStr("abcdef", 0, 2), "abcdef");
  EXPECT_EQ(DeletedStr("abcdef", 7, 1), "abcdef");
  EXPECT_EQ(DeletedStr("abcdef", 1, 0), "abcdef");
}

class CompanionFiles : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
  QString Path(const char* rel) const { return m_dir.path() + "/" + rel; }
  // Gives whole seconds, and -1 when the path cannot be examined, which matches none of the times
  // expected below. lstat describes a link itself, not its target.
  qint64 MTime(const char* rel) const {
    struct stat st {};
    return ::lstat(Path(rel).toUtf8().constData(), &st) == 0 ? st.st_mtim.tv_sec : -1;
  }
  // Berlin is one hour ahead of UTC in winter and two in summer, so a conversion with the wrong
  // season's offset is off by an hour.
  TScopedZone m_zone{"Europe/Berlin"};
  TScratchDir m_dir;
};

// Local date-times name the instant of their own season.
TEST_F(CompanionFiles, SetFileDateTimeTakesTheLocalTimeOfThatInstant) {
  ASSERT_TRUE(QDir().mkpath(Path("folder")));
  const auto utc = [](int month, int day, int hour) {
    return QDateTime(QDate(2024, month, day), QTime(hour, 0), QTimeZone::utc()).toSecsSinceEpoch();
  };
  EXPECT_EQ(SetFileDateTime(RealFileSystem(), Path("folder"),
                            ToDateTime(QDate(2024, 1, 10), QTime(12, 0))),
            0u);
  EXPECT_EQ(MTime("folder"), utc(1, 10, 11));
  // On this day the clocks jump from 2:00 to 3:00 at 1:00 UTC, so 3:00 local time is the first
  // moment of summer time. The winter offset would give 2:00 UTC instead.
  EXPECT_EQ(SetFileDateTime(RealFileSystem(), Path("folder"),
                            ToDateTime(QDate(2024, 3, 31), QTime(3, 0))),
            0u);
  EXPECT_EQ(MTime("folder"), utc(3, 31, 1));
  EXPECT_EQ(SetFileDateTime(RealFileSystem(), Path("missing"), ToDateTime(QDate(2024, 1, 10))), 2u);
}

TEST_F(CompanionFiles, TimeAndAttributesFromAListing) {
  // Constructing the QFile only stores the name, so the folder may be made afterwards, as long as
  // it exists before open.
  QFile f(Path("backup/a.txt"));
  QDir().mkpath(Path("backup"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  const QDateTime when = QDateTime(QDate(2023, 7, 1), QTime(8, 30), QTimeZone::utc());
  // QFile::setFileTime needs an open file, hence the second open.
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
  f.close();
  // Write permission is removed last, because an ordinary user could not open the file for writing
  // afterwards.
  ASSERT_EQ(::chmod(Path("backup/a.txt").toUtf8().constData(), 0444), 0);
  TSearchRec rec;
  ASSERT_EQ(FindFirst(Path("backup/a.txt"), kFaAnyFile, rec), 0u);
  // Closing ends the search, while the entry's time and attributes in rec are still used below.
  FindClose(rec);

  // Creates an empty, writable file with the current time, so both the old time and the missing
  // write permission checked below must come from rec.
  QFile(Path("restored")).open(QIODevice::WriteOnly);
  EXPECT_EQ(ExtSetTimeAttrFromSearchRec(RealFileSystem(), Path("restored"), rec), 0);
  EXPECT_EQ(MTime("restored"), when.toSecsSinceEpoch());
  struct stat st {};
  ASSERT_EQ(::stat(Path("restored").toUtf8().constData(), &st), 0);
  // The read-only state of the listed file shows up as a cleared owner write bit.
  EXPECT_EQ(st.st_mode & S_IWUSR, 0u);
  EXPECT_GT(SetTimeAttrFromSearchRec(RealFileSystem(), Path("missing"), rec), 0);
}

TEST_F(CompanionFiles, HasMatchingEntryLooksAtTheExtension) {
  // The only entry ending in .gze is a folder, so the match on "gze" shows that folders count as
  // well as files.
  QDir().mkpath(Path("bak/sub.gze"));
  QFile(Path("bak/a.gz")).open(QIODevice::WriteOnly);
  EXPECT_TRUE(HasMatchingEntry(Path("bak"), "gz"));
  EXPECT_TRUE(HasMatchingEntry(Path("bak"), "gze"));
  EXPECT_FALSE(HasMatchingEntry(Path("bak"), "enc"));
  EXPECT_FALSE(HasMatchingEntry(Path("missing"), "gz"));
}

TEST(GetAboutText, WithoutAPackageTheFirstLineAndTheNotice) {
  const QStringList lines = GetAboutText(QString(), "2026-12-14", 3).split(u'\n');
  ASSERT_EQ(lines.size(), 2);
  EXPECT_TRUE(lines[0].endsWith(") - 2026-12-14")) << lines[0].toStdString();
  // Expects the tests to be built as a 64-bit program.
  EXPECT_TRUE(lines[0].contains(" - 64-bit (Version ")) << lines[0].toStdString();
  // Here a path is given, but /bin/sh yields no version information, so the package lines are left
  // out just as for an empty path.
  EXPECT_EQ(GetAboutText("/bin/sh", "d", 3).split(u'\n').size(), 2);
}

}  // namespace
