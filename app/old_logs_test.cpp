/*
 * Checks the old-log rules at two levels. The limit, the refused folders, the dialog preset and
 * the count texts are tested as pure functions with fixed dates and paths. The deletion itself
 * runs on the real file system in a scratch folder, where files are given their age with the touch
 * tool and the names left over are compared afterwards.
 */
#include "app/old_logs.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

#include "foundation/date_format.h"
#include "foundation/file_time.h"
#include "platform/file_system.h"
#include "platform/testing/peer_tool.h"
#include "platform/testing/scratch_dir.h"

namespace {

// The start date is 31 March so that month steps must shorten the day: 13 months back lands in
// February 2023, which has 28 days. Modes 0 and 5 lie just outside the ages and must return the
// fixed date whatever the Count.
TEST(OldLogsTest, LimitByMode) {
  const TDateTime now = ToDateTime(QDate(2024, 3, 31), QTime(12, 0));
  const TDateTime fixed = ToDateTime(QDate(2020, 1, 2));
  struct Case {
    int mode, count;
    TDateTime limit;
  } const cases[] = {
      {1, 3, now - 3},
      {2, 4, now - 28},
      // Calendar months: the last day of a shorter month, and leap years.
      {3, 1, ToDateTime(QDate(2024, 2, 29), QTime(12, 0))},
      {3, 13, ToDateTime(QDate(2023, 2, 28), QTime(12, 0))},
      {4, 1, ToDateTime(QDate(2023, 3, 31), QTime(12, 0))},
      {0, 5, fixed},
      {5, 5, fixed},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(OldLogsLimit({c.mode, c.count, 1, fixed}, now), c.limit)
        << c.mode << " " << c.count;
}

// The paths are compared as text with "/home/ann" given as the home folder, so none of them has to
// exist. The accepted rows sit beside refused ones: "/var/log" is refused but "/var/log/kv" is
// not, and "/usrlogs" merely begins like "/usr".
TEST(OldLogsTest, RefusedFolders) {
  struct Case {
    const char* folder;
    bool refused;
  } const cases[] = {
      {"", true},
      {"/", true},
      {"/home/ann", true},
      {"/home", true},
      {"/etc", true},
      {"/etc/korvane", true},
      {"/usr/share/x", true},
      {"/proc/1", true},
      {"/var", true},
      {"/var/log", true},
      {"/tmp", true},
      {"/root", true},
      {"/var/log/kv", false},
      {"/home/ann/logs", false},
      {"/tmp/kv", false},
      {"/usrlogs", false},
      {"/srv/backup/logs", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsRefusedLogFolder(c.folder, "/home/ann"), c.refused) << c.folder;
}

class OldLogsFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    // This folder carries a log file's name, so each deletion test also meets a directory that
    // matches the pattern.
    ASSERT_TRUE(QDir().mkpath(Path("logs/sub.log")));
    ASSERT_TRUE(QDir().mkpath(Path("outside")));
  }
  QString Path(const QString& name) const { return dir.path() + '/' + name; }
  // A file last written `age` ago ("10 days ago" in the form touch takes).
  void Make(const QString& name, const char* age) const {
    QFile f(Path(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    ASSERT_TRUE(RunTool("touch", {"-h", "-d", age, Path(name)}).ok());
  }
  // Hidden entries, links and folders are listed as well, so a wrongly deleted or wrongly kept one
  // shows up; sorting by name gives a fixed order to compare with.
  QStringList Survivors() const {
    return QDir(Path("logs"))
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                   QDir::Name);
  }
  TScratchDir dir;
};

TEST_F(OldLogsFolderTest, DeletesOnlyOldLogFilesOfTheFolderItself) {
  Make("logs/new.log", "2 days ago");
  Make("logs/old.log", "20 days ago");
  Make("logs/.hidden.log", "20 days ago");
  Make("logs/readonly.LOG", "20 days ago");
  // The permission is taken away only after Make, which has to open the file for writing. The
  // upper-case ending also checks that the pattern ignores case.
  QFile::setPermissions(Path("logs/readonly.LOG"), QFile::ReadOwner);
  Make("logs/old.txt", "20 days ago");
  Make("logs/sub.log/deep.log", "20 days ago");
  // Creating deep.log renewed the folder's own time, so the folder is aged afterwards. It then
  // survives because it is a folder, not because it is young.
  ASSERT_TRUE(RunTool("touch", {"-d", "20 days ago", Path("logs/sub.log")}).ok());
  // A link to an old log elsewhere: neither the link nor its target is touched.
  Make("outside/target.log", "20 days ago");
  ASSERT_TRUE(QFile::link(Path("outside/target.log"), Path("logs/link.log")));
  // With -h touch changes the link's own time instead of its target's, so the link too is old
  // enough to be deleted.
  ASSERT_TRUE(RunTool("touch", {"-h", "-d", "20 days ago", Path("logs/link.log")}).ok());

  const TDateTime now = CurrentLocalDateTime();
  // A week: the new log is younger, every other old log is older.
  EXPECT_EQ(DeleteOldLogs(RealFileSystem(), Path("logs"), {1, 7, 1, 0}, now), 3);
  // The three deleted files are old.log, .hidden.log and readonly.LOG; old.txt is old enough but
  // has another ending.
  EXPECT_EQ(Survivors(), QStringList({"link.log", "new.log", "old.txt", "sub.log"}));
  EXPECT_TRUE(QFile::exists(Path("logs/sub.log/deep.log")));
  EXPECT_TRUE(QFile::exists(Path("outside/target.log")));
  // One day: the two-day-old log goes too; a trailing "/" names the same folder.
  EXPECT_EQ(DeleteOldLogs(RealFileSystem(), Path("logs/"), {1, 1, 1, 0}, now), 1);
  EXPECT_EQ(DeleteOldLogs(RealFileSystem(), Path("missing"), {1, 1, 1, 0}, now), 0);
}

// The log is 20 days old and the limit is one day, so only the refusal of the folder can save it,
// both by its direct path and through a link.
TEST_F(OldLogsFolderTest, HomeAndLinksToItAreRefused) {
  const QString home = QDir::homePath();
  // The test main gives each test a home of its own; a log is written there.
  ASSERT_NE(home, QString::fromLocal8Bit(getpwuid(getuid())->pw_dir));
  QFile f(home + "/kv-old.log");
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  ASSERT_TRUE(RunTool("touch", {"-d", "20 days ago", f.fileName()}).ok());
  ASSERT_TRUE(QFile::link(home, Path("home-link")));
  const TDateTime now = CurrentLocalDateTime();
  EXPECT_EQ(DeleteOldLogs(RealFileSystem(), home, {1, 1, 1, 0}, now), 0);
  EXPECT_EQ(DeleteOldLogs(RealFileSystem(), Path("home-link"), {1, 1, 1, 0}, now), 0);
  EXPECT_TRUE(f.exists());
}

// The cases share one file, so the row that deletes it must come last. The rows with Mode 0 and 9
// carry the present moment as their Date: without the check on Mode they would delete the
// 20-day-old log.
TEST_F(OldLogsFolderTest, StartDeletesOnlyWithAnAgeMarkedForStart) {
  Make("logs/old.log", "20 days ago");
  const TDateTime now = CurrentLocalDateTime();
  struct Case {
    TDateSelection sel;
    int deleted;
  } const cases[] = {
      {{1, 7, 1, now}, 0},  // not marked for start
      {{0, 7, 2, now}, 0},  // a fixed date (what a stored Mode outside 1..4 reads back as)
      {{9, 7, 2, now}, 0}, {{1, 30, 2, now}, 0},  // marked, but the log is younger
      {{1, 7, 2, now}, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DeleteOldLogsAtStart(RealFileSystem(), Path("logs"), c.sel, now), c.deleted)
        << c.sel.Mode << " " << c.sel.Count;
}

}  // namespace

namespace {

TEST(OldLogsTest, DialogPresetAndCountText) {
  const TDateTime now = ToDateTime(QDate(2024, 3, 31), QTime(12, 0));
  struct Case {
    int mode;
    TDateTime date;
  } const cases[] = {
      {1, now - 7},
      {2, now - 28},
      {3, ToDateTime(QDate(2023, 9, 30), QTime(12, 0))},
      {4, ToDateTime(QDate(2023, 3, 31), QTime(12, 0))},
      {0, ToDateTime(QDate(2023, 9, 30), QTime(12, 0))},
  };
  for (const Case& c : cases) {
    // The stored Count of 5 matches none of the expected ages, which shows that the preset date
    // depends on Mode alone. Six months before 31 March is 30 September, as September has no 31st.
    const TDateSelection sel = OldLogsDialogPreset({c.mode, 5, 2, 0}, now);
    EXPECT_DOUBLE_EQ(sel.Date, c.date) << c.mode;
    EXPECT_EQ(sel.Mode, c.mode);
    EXPECT_EQ(sel.Count, 5);
  }
  // None, one and several each have their own text; only the last takes the number.
  EXPECT_EQ(DeletedLogsText(0), "No files deleted");
  EXPECT_EQ(DeletedLogsText(1), "1 file deleted");
  EXPECT_EQ(DeletedLogsText(12), "12 files deleted");
}

}  // namespace
