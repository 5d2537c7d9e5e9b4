/*
 * Tests the command line, the settings file, the input checks and the detection of a batch
 * session. Rules with many variants are tables of cases run in a loop, with the input printed on
 * failure so that the row can be found. Tests that need files make them in a temporary folder of
 * their own, and WriteSchedules fills settings files for those that need many schedules.
 */
#include "planer/planer_command_line.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "foundation/unicode_ini_file.h"
#include "planer/check_input.h"
#include "planer/planer_settings.h"
#include "planer/planer_start.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/test_files.h"

namespace {

// The rows cover the last name winning, a lone "/" read as "interactive", the abbreviations "-i",
// "/dar" and "/i:", an extension other than ".ini" being kept, and a bad delay falling back to 5.
// "-interactivex" is longer than the option it resembles, so it must be handed on as unknown.
TEST(PlanerCommandLine, OptionsInTheirOrderAndTheRestHandedOn) {
  const QString app = QStringLiteral("/home/ann/.config/Korvane6/");
  struct TCase {
    QStringList args;
    const char* sched;
    const char* ini;
    int wait;
    bool interactive;
    bool dark;
    QStringList other;
  } cases[] = {
      {{"Daily"}, "Daily", "", 5, false, false, {}},
      {{"first", "-i", "second"}, "second", "", 5, true, false, {}},
      {{"/", "/dar"}, "", "", 5, true, true, {}},
      {{"-ini:mine"}, "", "/home/ann/.config/Korvane6/mine.ini", 5, false, false, {}},
      {{"/i:/etc/kv/plan.conf"}, "", "/etc/kv/plan.conf", 5, false, false, {}},
      {{"-delay:12", "-DELAY:x"}, "", "", 5, false, false, {}},
      {{"-delay:12"}, "", "", 12, false, false, {}},
      // Unknown options are handed on whole, one argument each, with their "/" or "-".
      {{"Daily", "/quiet", "-logdir:/a b", "-interactivex"},
       "Daily",
       "",
       5,
       false,
       false,
       {"/quiet", "-logdir:/a b", "-interactivex"}},
  };
  for (const TCase& c : cases) {
    const TPlanerCommandLine cmd = ParsePlanerCommandLine(c.args, app);
    // The joined arguments name the failing row in the output.
    const QString at = c.args.join(QLatin1Char(' '));
    EXPECT_EQ(cmd.SchedName, QLatin1String(c.sched)) << at.toStdString();
    EXPECT_EQ(cmd.IniName, QLatin1String(c.ini)) << at.toStdString();
    // Ties the two fields together: the flag must be set exactly when a settings file was named.
    EXPECT_EQ(cmd.UseAltIni, !cmd.IniName.isEmpty()) << at.toStdString();
    EXPECT_EQ(cmd.Wait, c.wait) << at.toStdString();
    EXPECT_EQ(cmd.IntAct, c.interactive) << at.toStdString();
    EXPECT_EQ(cmd.Dark, c.dark) << at.toStdString();
    EXPECT_EQ(cmd.OtherOptions, c.other) << at.toStdString();
  }
}

// Writes count schedules named "S0", "S1", ... to the settings file.
void WriteSchedules(const QString& file, int count) {
  TPlanerSettings settings;
  for (int i = 0; i < count; ++i) {
    TSchedTask task;
    // Names follow the index from 0, so a test can tell which schedule it reads back.
    task.SName = QStringLiteral("S%1").arg(i);
    settings.Schedules.append(task);
  }
  auto ini = TUnicodeIniFile::CreateForWrite(file, true);
  WritePlanerSettings(ini, settings);
  ini.Destroy();
}

// Count promises two schedules but only [Sched01] exists. The first must therefore come from
// defaults alone, with its section name as its name, while the second shows the values that were
// given and the correction of Steps=0.
TEST(PlanerSettings, DefaultsOnReading) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("kvplaner.ini"));
  ASSERT_TRUE(
      WriteTestFile(file, "[Config]\nCount=2\n[Sched01]\nName=Two\nSteps=0\nNextCycle=3\n"));
  {
    const auto ini = TUnicodeIniFile::CreateForRead(file);
    const TPlanerSettings read = ReadPlanerSettings(ini, QStringLiteral("/docs/Korvane/"));
    // The file names no job folder, so the one passed to the reader must come back.
    EXPECT_EQ(read.JobDir, QStringLiteral("/docs/Korvane/"));
    // Stops the test here on a wrong size, because the lines below index both entries.
    ASSERT_EQ(read.Schedules.size(), 2);
    const TSchedTask& first = read.Schedules[0];
    EXPECT_EQ(first.SName, QStringLiteral("Sched00"));
    EXPECT_EQ(first.Cycles, 2);
    EXPECT_EQ(first.Steps, 7);
    EXPECT_EQ(first.FirstDay, 1);
    EXPECT_TRUE(first.Diff);
    EXPECT_FALSE(first.Silent);
    // A schedule of no steps would divide by zero: it gets one.
    EXPECT_EQ(read.Schedules[1].Steps, 1);
    // The corrected Steps must not disturb the other values of the same section.
    EXPECT_EQ(read.Schedules[1].NextCyc, 3);
  }
}

// Sections count from 00, so 99 schedules fill Sched00 to Sched98. The hundredth would be Sched99,
// which must be absent, and Count must agree with what was written.
TEST(PlanerSettings, AtMost99SchedulesAreWritten) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("kvplaner.ini"));
  WriteSchedules(file, 100);
  const auto back = TUnicodeIniFile::CreateForRead(file);
  EXPECT_EQ(back.ReadInteger(QStringLiteral("Config"), QStringLiteral("Count"), 0), 99);
  EXPECT_TRUE(back.SectionExists(QStringLiteral("Sched98")));
  EXPECT_FALSE(back.SectionExists(QStringLiteral("Sched99")));
}

// The task passed in differs from the stored one in its name as well as in its counters. If the
// name in the file is still "S3" afterwards, only the counters were taken over.
TEST(PlanerSettings, ARunWritesItsThreeCountersAndNothingElse) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("kvplaner.ini"));
  WriteSchedules(file, 4);
  TSchedTask counters;
  counters.SName = QStringLiteral("changed in memory");
  counters.NextCyc = 5;
  counters.LastFull = 1;
  counters.LastDay = 46000;
  // Index 3 is the last of the four, so a write to a wrong section would show in the values read
  // back.
  WriteScheduleCounters(file, 3, counters);
  const auto after = TUnicodeIniFile::CreateForRead(file);
  // Copied, not bound by reference, because the settings it comes from are a temporary that ends
  // with this statement.
  const TSchedTask stored = ReadPlanerSettings(after, QString()).Schedules[3];
  EXPECT_EQ(stored.SName, QStringLiteral("S3"));
  EXPECT_EQ(stored.NextCyc, 5);
  EXPECT_EQ(stored.LastFull, 1);
  EXPECT_EQ(stored.LastDay, 46000);
}

// The rows fail one check at a time, in the order CheckInput makes them. "daily" passes for index
// 0 because a schedule may keep its own name, and a folder fails as a task because it exists but
// is no file. The limits are tried on both sides: 7 x 99 = 693 passes and 7 x 100 = 700 fails; 999
// x 1 passes and 500 x 2 = 1000 fails.
TEST(PlanerCheckInput, NameTaskAndTotalSteps) {
  QTemporaryDir dir;
  const QString task = dir.filePath(QStringLiteral("t.buj"));
  ASSERT_TRUE(WriteTestFile(task, "[Global]\n"));
  // Two default schedules that need only names, since CheckInput reads nothing else from the list.
  TSchedules list(2);
  list[0].SName = QStringLiteral("Daily");
  list[1].SName = QStringLiteral("Weekly");
  struct TCase {
    int editing;
    const char* name;
    QString task;
    int steps;
    int cycles;
    int code;
    const char* message;
  } cases[] = {
      {-1, "", task, 7, 2, 1, "Please specify a name for this schedule!"},
      {-1, "DAILY", task, 7, 2, 1, "Please select a unique name for this schedule!"},
      {0, "daily", task, 7, 2, 0, ""},
      {-1, "New", dir.filePath(QStringLiteral("missing.buj")), 7, 2, 2,
       "Please select a valid backup task!"},
      {-1, "New", dir.path(), 7, 2, 2, "Please select a valid backup task!"},
      {-1, "New", task, 7, 99, 0, ""},
      {-1, "New", task, 7, 100, 3, "The total number of steps exceeds the maximum of 693!"},
      {-1, "New", task, 999, 1, 0, ""},
      {-1, "New", task, 500, 2, 4, "The total number of steps exceeds the maximum of 999!"},
  };
  for (const TCase& c : cases) {
    TSchedTask edited;
    edited.SName = QLatin1String(c.name);
    edited.Task = c.task;
    edited.Steps = c.steps;
    edited.Cycles = c.cycles;
    const TInputCheck check = CheckInput(c.editing, edited, list);
    EXPECT_EQ(check.Code, c.code) << c.name << " " << c.steps << "x" << c.cycles;
    EXPECT_EQ(check.Message, QLatin1String(c.message)) << c.name;
  }
}

}  // namespace

namespace {

// One display variable, X11 or Wayland, is enough for a desktop, but an empty value counts as
// none. INVOCATION_ID, which systemd sets for its services, makes the session a batch one even
// with a display.
TEST(PlanerBatchSession, NobodySeesAMessageWithoutADesktopOrUnderAServiceManager) {
  struct TCase {
    const char* display;
    const char* wayland;
    const char* invocation;
    bool batch;
  } cases[] = {
      {nullptr, nullptr, nullptr, true},      {":0", nullptr, nullptr, false},
      {nullptr, "wayland-0", nullptr, false}, {"", "", nullptr, true},
      {":0", nullptr, "4f1c", true},
  };
  for (const TCase& c : cases) {
    // Starts empty, not from the system environment, so the desktop the tests run on cannot change
    // the result.
    QProcessEnvironment env;
    // A null pointer leaves the variable out, while an empty string inserts it without a value;
    // the table needs both.
    if (c.display) env.insert(QStringLiteral("DISPLAY"), QLatin1String(c.display));
    if (c.wayland) env.insert(QStringLiteral("WAYLAND_DISPLAY"), QLatin1String(c.wayland));
    if (c.invocation) env.insert(QStringLiteral("INVOCATION_ID"), QLatin1String(c.invocation));
    EXPECT_EQ(IsBatchSession(env), c.batch)
        << (c.display ? c.display : "-") << " " << (c.invocation ? c.invocation : "-");
  }
}

}  // namespace
