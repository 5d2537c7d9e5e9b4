/*
 * Checks the automatic task record by driving it through real settings files in a temporary folder
 * and by comparing its texts with fixed strings. A fixed clock stands in for the present, so
 * "today" and the rejection of future runs give the same result on every day. The loading tests
 * write a section as text and inspect the fields; the saving tests write through the settings
 * class and read the keys back. The two description tests need no file and set the fields
 * directly. Their expected strings are English, day names included.
 */
#include "foundation/auto_task.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "foundation/date_format.h"
#include "foundation/unicode_ini_file.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/test_files.h"

namespace {

// Monday, 2026-12-14 10:00.
const TDateTime kNow = ToDateTime(QDate(2026, 12, 14), QTime(10, 0));
// Midnight of the same Monday. Expected times are built from it by adding days and fractions, such
// as 1.0 / 3 for 08:00.
const TDateTime kToday = ToDateTime(QDate(2026, 12, 14));
TDateTime FixedNow() { return kNow; }

// The test framework creates a new fixture for each test, so each has its own folder and no
// settings file is carried over.
class AutoTaskTest : public ::testing::Test {
 protected:
  // Loads a task from a section written as text.
  TAutoTask Load(const QByteArray& section, TAutoStart kind = TAutoStart::asNone) {
    // Mode is put in front of the given keys, so a case lists only the keys it is about. The start
    // kind matters even there, because it decides how WeekDay is read.
    EXPECT_TRUE(
        WriteTestFile(Path(), "[Auto1]\nMode=" + QByteArray::number(int(kind)) + "\n" + section));
    TAutoTask task("/tasks/Daily.buj", FixedNow);
    // The temporary settings object lives until the end of this statement, long enough for the
    // load.
    task.LoadFromIni(TMemIniFile(Path()), "Auto1");
    return task;
  }
  QString Path() const { return m_dir.filePath("Korvane.ini"); }
  QTemporaryDir m_dir;
};

TEST_F(AutoTaskTest, CreateAndResetGiveTheDefaults) {
  TAutoTask task("/home/u/tasks/My Task.v2.buj", FixedNow);
  // Only the last extension goes; the ".v2" belongs to the name.
  EXPECT_EQ(task.TaskName, "My Task.v2");
  EXPECT_EQ(task.TaskPath, "/home/u/tasks/My Task.v2.buj");
  EXPECT_EQ(task.BuProcess, TAutoStart::asNone);
  EXPECT_FALSE(task.IsActive());
  EXPECT_EQ(task.ThPr, TThreadPriority::tpNormal);
  EXPECT_EQ(task.AutoEnd, TInteraction::iaDelay);
  EXPECT_EQ(task.WeekDay, 127u);
  EXPECT_TRUE(task.RunIfMissed);
  EXPECT_EQ(task.LastTime, 0);
  // 08:00 as a fraction of a day, with no date in front.
  EXPECT_DOUBLE_EQ(task.NextTime, 1.0 / 3);
  TSchedule expected;
  expected.AktZyk = 1;
  expected.NumZyk = 1;
  expected.LastZyk = 1000;
  // Compares the whole record, so schedule fields not named above must have their default values.
  EXPECT_EQ(task.SchedProps, expected);
}

TEST_F(AutoTaskTest, ReadsPackedNumbersAndWeekdays) {
  struct TCase {
    const char* keys;
    TAutoStart kind;
    quint32 weekDay;
    bool runIfMissed;
    int fullZyk, numZyk, weekZyk, aktZyk;
  };
  // The rows cover both forms of WeekDay and the limits of the packed counts. 799 is 512 + 256 +
  // 31, and a bare 31 is taken as a choice of days for a weekly task but not for a daily one.
  // Cycles=2014 splits into 2 and 14 only in step mode 1, and 1001 is the smallest number that
  // splits, so ActCycle=1000 stays whole.
  const TCase cases[] = {
      {"", TAutoStart::asDailyAt, 127, false, 0, 1, 0, 1},
      {"WeekDay=799\n", TAutoStart::asDailyAt, 31, true, 0, 1, 0, 1},
      {"WeekDay=31\n", TAutoStart::asDailyAt, 127, false, 0, 1, 0, 1},  // old file
      {"WeekDay=31\n", TAutoStart::asWeekly, 31, false, 0, 1, 0, 1},
      {"StepMode=1\nCycles=2014\nActCycle=3005\n", TAutoStart::asLogon, 127, false, 2, 14, 3, 5},
      {"StepMode=2\nCycles=2014\nActCycle=1000\n", TAutoStart::asLogon, 127, false, 0, 14, 0, 1000},
      {"StepMode=1\nCycles=1001\n", TAutoStart::asLogon, 127, false, 1, 1, 0, 1},
  };
  for (const auto& c : cases) {
    // Puts the keys into a failure message, since all cases share the same checks.
    SCOPED_TRACE(c.keys);
    const TAutoTask task = Load(c.keys, c.kind);
    EXPECT_EQ(task.BuProcess, c.kind);
    EXPECT_EQ(task.WeekDay, c.weekDay);
    EXPECT_EQ(task.RunIfMissed, c.runIfMissed);
    EXPECT_EQ(task.SchedProps.FullZyk, c.fullZyk);
    EXPECT_EQ(task.SchedProps.NumZyk, c.numZyk);
    EXPECT_EQ(task.SchedProps.WeekZyk, c.weekZyk);
    EXPECT_EQ(task.SchedProps.AktZyk, c.aktZyk);
  }
}

TEST_F(AutoTaskTest, ReadsDayNumbersAndRejectsFutureRuns) {
  const int today = DayNumber(kToday);
  struct TCase {
    // A byte array instead of a literal, because the day numbers are joined in at run time
    // relative to the fixed today.
    QByteArray keys;
    TDateTime lastTime;
    TDateTime nextTime;
  };
  // Covers missing keys, a BackupDate too old to count, readable suffixes and broken numbers. A
  // LastDate of tomorrow at 00:00 is the last moment accepted, while next week reads as never. A
  // bad BackupTime falls back to 08:00 without losing its valid date.
  const TCase cases[] = {
      {"", 0, kToday + 1.0 / 3},
      {"LastDate=0\nLastTime=3600000\nBackupDate=12\nBackupTime=3600000\n", 0, kToday + 1.0 / 24},
      {"LastDate=" + QByteArray::number(today - 1) +
           " ; 2026-12-13\nLastTime=43200000 ; 12:00:00\n"
           "BackupDate=" +
           QByteArray::number(today + 2) + "\nBackupTime=oops\n",
       kToday - 0.5, kToday + 2 + 1.0 / 3},
      {"LastDate=" + QByteArray::number(today + 7) + "\n", 0, kToday + 1.0 / 3},  // next week
      {"LastDate=" + QByteArray::number(today + 1) + "\n", kToday + 1, kToday + 1.0 / 3},
      {"LastDate=x ; 2026-12-13\nLastTime=-5\n", 0, kToday + 1.0 / 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys.toStdString());
    const TAutoTask task = Load(c.keys);
    // The times are sums of fractions such as 1/3, so they are compared with a tolerance for
    // rounding.
    EXPECT_DOUBLE_EQ(task.LastTime, c.lastTime);
    EXPECT_DOUBLE_EQ(task.NextTime, c.nextTime);
  }
}

TEST_F(AutoTaskTest, SavesEveryKeyAndLoadsTheSameRecord) {
  TAutoTask task("/tasks/Weekly backup.buj", FixedNow);
  task.BuProcess = TAutoStart::asDailyAt;
  task.ThPr = TThreadPriority::tpLower;
  task.AutoEnd = TInteraction::iaQuietError;
  task.ErrStatus = 4;
  // In member order: StepMode 1, LastZyk 3, AktZyk 5, WeekZyk 1, NumZyk 14, FullZyk 2. The
  // differing numbers reveal a mix-up of two fields.
  task.SchedProps = {1, 3, 5, 1, 14, 2, TSchedMode::smIncr2};
  task.WeekDay = 0b0011111;
  task.RunIfMissed = true;
  task.LastTime = ToDateTime(QDate(2026, 12, 13), QTime(21, 30, 15));
  task.NextTime = ToDateTime(QDate(2026, 12, 15), QTime(8, 0));
  task.TaskName = "Caption";
  {
    auto ini = TUnicodeIniFile::CreateForWrite(Path(), true);
    ini.WriteString("Before", "A", "1");
    // A leftover key in the task's own section shows whether saving clears it, and the sections on
    // both sides show whether the order holds.
    ini.WriteString("Auto1", "Stale", "x");
    ini.WriteString("After", "B", "2");
    task.SaveToIni(ini, "Auto1");
    // The writer is finished inside this block, before the file is opened for reading below.
    ini.Destroy();
  }
  // The section was rewritten in its place.
  QFile file(Path());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  // The first two bytes are skipped and the rest is taken as 16-bit units, hence the halved
  // length.
  const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2),
                                          (bytes.size() - 2) / 2);
  EXPECT_LT(text.indexOf("[Before]"), text.indexOf("[Auto1]"));
  EXPECT_LT(text.indexOf("[Auto1]"), text.indexOf("[After]"));
  EXPECT_FALSE(text.contains("Stale"));

  const auto ini = TUnicodeIniFile::CreateForRead(Path());
  // Pins the order as well as the set of keys: Name first, then the table rows, then the four run
  // keys.
  EXPECT_EQ(ini.ReadSection("Auto1"),
            QStringList({"Name", "Caption", "Mode", "AutoEnd", "Priority", "ErrorStatus",
                         "StepMode", "Cycles", "ActCycle", "SchedMode", "LastCycle", "WeekDay",
                         "LastDate", "LastTime", "BackupDate", "BackupTime"}));
  const QStringList values = {"Cycles",   "ActCycle",   "WeekDay",   "LastDate",
                              "LastTime", "BackupDate", "BackupTime"};
  QStringList stored;
  for (const QString& key : values) stored.append(ini.ReadString("Auto1", key, ""));
  // Worked out from the fields: 2 x 1000 + 14, 1 x 1000 + 5, and 512 + 256 + 31. 21:30:15 is
  // 77,415 seconds and 08:00 is 28,800, both stored in milliseconds.
  EXPECT_EQ(stored,
            QStringList({"2014", "1005", "799", "739963 ; 2026-12-13", "77415000 ; 21:30:15",
                         "739965 ; 2026-12-15", "28800000 ; 08:00:00"}));

  // The path is passed in from the Name key because LoadFromIni does not read it. The name taken
  // from the path is then replaced by the stored caption.
  TAutoTask loaded(ini.ReadString("Auto1", "Name", ""), FixedNow);
  loaded.LoadFromIni(ini, "Auto1");
  EXPECT_EQ(loaded.TaskPath, task.TaskPath);
  EXPECT_EQ(loaded.TaskName, "Caption");
  EXPECT_EQ(loaded.BuProcess, task.BuProcess);
  EXPECT_EQ(loaded.ThPr, task.ThPr);
  EXPECT_EQ(loaded.AutoEnd, task.AutoEnd);
  EXPECT_EQ(loaded.ErrStatus, task.ErrStatus);
  EXPECT_EQ(loaded.SchedProps, task.SchedProps);
  EXPECT_EQ(loaded.WeekDay, task.WeekDay);
  EXPECT_EQ(loaded.RunIfMissed, task.RunIfMissed);
  EXPECT_DOUBLE_EQ(loaded.LastTime, task.LastTime);
  EXPECT_DOUBLE_EQ(loaded.NextTime, task.NextTime);
}

TEST_F(AutoTaskTest, EmptySlotsAndScheduleUpdates) {
  {
    auto ini = TUnicodeIniFile::CreateForWrite(Path(), true);
    TAutoTask empty("", FixedNow);
    // Set on purpose, so that Mode "0" at the end proves an empty slot is written with defaults
    // and not with the object's state.
    empty.BuProcess = TAutoStart::asLogon;
    empty.SaveToIni(ini, "Auto2");

    TAutoTask task("/t/a.buj", FixedNow);
    task.SaveToIni(ini, "Auto1");
    // The object moves ahead of the file here. The failed run must leave the old position "1" in
    // place, and the successful one must bring it to "7".
    task.SchedProps.AktZyk = 7;
    task.LastTime = kNow;
    task.SaveScheduleToIni(ini, "Auto1", 4, false);
    EXPECT_EQ(ini.ReadString("Auto1", "ActCycle", ""), "1");
    EXPECT_EQ(ini.ReadString("Auto1", "LastDate", ""), "0");  // never run: no date text
    EXPECT_EQ(ini.ReadString("Auto1", "ErrorStatus", ""), "4");
    task.SaveScheduleToIni(ini, "Auto1", 0, true);
    EXPECT_EQ(ini.ReadString("Auto1", "ActCycle", ""), "7");
    EXPECT_EQ(ini.ReadString("Auto1", "LastDate", ""), "739964 ; 2026-12-14");
    // Success writes the result code too, replacing the 4 of the failed run.
    EXPECT_EQ(ini.ReadString("Auto1", "ErrorStatus", ""), "0");
    ini.Destroy();
  }
  const auto ini = TUnicodeIniFile::CreateForRead(Path());
  // The fallback "?" tells a key stored with an empty value from a key that is absent.
  EXPECT_EQ(ini.ReadString("Auto2", "Name", "?"), "");
  EXPECT_EQ(ini.ReadString("Auto2", "Caption", "?"), "");
  EXPECT_EQ(ini.ReadString("Auto2", "Mode", "?"), "0");
}

TEST(AutoTask, DescribesTheNextStart) {
  const TDateTime monday8 = kToday + 1.0 / 3;
  const TDateTime wednesday8 = monday8 + 2;
  struct TCase {
    TAutoStart kind;
    TDateTime next;
    const char* text;
  };
  // Dates on the clock's own weekday give the "Today" wording, including Monday a week later,
  // since only weekdays are compared. The kinds without a date in their text ignore the next
  // start.
  const TCase cases[] = {
      {TAutoStart::asLogon, monday8, "On next logon"},
      {TAutoStart::asDaily, monday8, "Tomorrow on logon"},
      {TAutoStart::asDailyAt, monday8, "Today at 08:00"},
      {TAutoStart::asDailyAt, wednesday8, "Next Wednesday at 08:00"},
      {TAutoStart::asLogoff, wednesday8, "On logoff not before 08:00"},
      {TAutoStart::asWeekly, wednesday8, "On first logon on Wednesday"},
      {TAutoStart::asWeekDay, monday8 + 7, "Today on next logoff"},
      {TAutoStart::asWeekDay, wednesday8, "On first logoff on Wednesday"},
      {TAutoStart::asByRequest, monday8, "By request"},
      {TAutoStart::asNone, monday8, "Deactivated"},
  };
  for (const auto& c : cases) {
    TAutoTask task("/t/a.buj", FixedNow);
    task.BuProcess = c.kind;
    task.NextTime = c.next;
    EXPECT_EQ(task.GetScheduleDesc(), QString::fromUtf8(c.text));
  }
  // Without a path the text stays empty even though a start kind is set.
  TAutoTask unnamed("", FixedNow);
  unnamed.BuProcess = TAutoStart::asLogon;
  EXPECT_EQ(unnamed.GetScheduleDesc(), "");

  TAutoTask task("/t/a.buj", FixedNow);
  task.WeekDay = 0b1000001;  // Monday and Sunday
  EXPECT_TRUE(task.WeekdayInSchedule(kNow));
  EXPECT_FALSE(task.WeekdayInSchedule(kNow + 1));
  // Six days after Monday is Sunday, the highest of the seven weekday bits.
  EXPECT_TRUE(task.WeekdayInSchedule(kNow + 6));
}

TEST(AutoTask, DescribesTheAlternatingSchedule) {
  struct TCase {
    TSchedule schedule;  // StepMode, LastZyk, AktZyk, WeekZyk, NumZyk, FullZyk, SchedMode
    const char* info;
    const char* mark;
  };
  // The 14-day and 7-day rows take the weekday wording, with and without an ordinal. Ten days is
  // no multiple of 7 and falls back to counted steps, halved to "2x5" by the doubled mode. The
  // mark shows the full count, so the same row reads "D10-I2".
  const TCase cases[] = {
      {{0, 1000, 1, 0, 1, 0, TSchedMode::smNormal}, "No schedule configured!", ""},
      {{3, 1000, 2, 0, 4, 0, TSchedMode::smNormal},
       "Mode: As defined in task\r\nWeekly change (4 weeks)\r\nCurrent step: 2nd week",
       "W4"},
      {{1, 1000, 3, 1, 14, 4, TSchedMode::smIncr},
       "Mode: As in task + Incremental\r\nDaily - 2-week cycle\r\nFull on each 2nd Friday\r\n"
       "Current step: Wed, 2nd week",
       "D14-I"},
      {{1, 1000, 5, 0, 7, 0, TSchedMode::smDiff},
       "Mode: As in task + Differential\r\nDaily - 1-week cycle\r\nFull on each Monday\r\n"
       "Current step: Fri",
       "D7-D"},
      {{1, 1000, 3, 0, 10, 0, TSchedMode::smIncr2},
       "Mode: As in task + Incremental\r\nDaily change (2x5 days)\r\nCurrent step: 3rd day",
       "D10-I2"},
      {{2, 1000, 11, 0, 12, 0, TSchedMode::smDiff2},
       "Mode: As in task + Differential\r\nDaily - weekly change (2x6 weeks)\r\n"
       "Current step: 11th week",
       "DW12-D2"},
  };
  for (const auto& c : cases) {
    TAutoTask task("/t/a.buj", FixedNow);
    // Replaces the whole schedule at once, so nothing from Reset remains in the case.
    task.SchedProps = c.schedule;
    EXPECT_EQ(task.GetScheduleInfo(), QString::fromUtf8(c.info));
    EXPECT_EQ(task.GetAltSchedDesc(), QString::fromUtf8(c.mark));
  }
}

}  // namespace
