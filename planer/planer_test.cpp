/*
 * Runs a TPlaner against a recording starter, recording sinks for messages and events, and a
 * settable clock, so that no program is started and no real day has to pass. Make writes one
 * schedule into a temporary settings file and builds the planer over it; RunOn sets the day, runs
 * the schedule and gives back the backup folders of the starts; Stored rereads the counters from
 * the file. Two plain tests check folder names and arguments, the others follow schedules over
 * days and the ways a run can fail.
 */
#include "planer/planer.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "foundation/unicode_ini_file.h"
#include "planer/planer_settings.h"
#include "platform/testing/qt_printers.h"

namespace {

// 2026-12-14 is a Monday.
const QDate kMonday(2026, 12, 14);

struct TStart {
  QString program;
  QStringList args;
  bool wait;
};

// Starts nothing: a call is recorded and gets the next queued result, so a test sets results
// before the run. 0 is a successful start, a plain number an error code, and kExitCodeFlag marks
// the exit code of a program that was waited for.
class TRecordingStarter final : public IProgramStarter {
 public:
  std::uint32_t StartAndWait(const QString& program, const QStringList& args, bool wait) override {
    starts.append({program, args, wait});
    return results.isEmpty() ? 0 : results.takeFirst();
  }
  QList<TStart> starts;
  QList<std::uint32_t> results;  // one per start, 0 when none is left
};

struct TEvent {
  TEventType type;
  std::uint32_t id;
  QStringList strings;
};

// One object takes both roles, messages and events, in two separate lists. The prefix put before a
// text tells which method was called, so a test can tell a shown error from an error line; answer
// is what AskYesNo returns.
class TRecordingSinks final : public IPlanerMessages, public IPlanerEvents {
 public:
  void ShowError(const QString& text) override {
    messages.append(QStringLiteral("error: ") + text);
  }
  void ErrorLine(const QString& text) override { messages.append(QStringLiteral("line: ") + text); }
  void ShowInfo(const QString& text, int) override {
    messages.append(QStringLiteral("info: ") + text);
  }
  bool AskYesNo(const QString& question) override {
    messages.append(QStringLiteral("ask: ") + question);
    return answer;
  }
  void WriteEvent(TEventType type, std::uint32_t id, const QStringList& strings) override {
    events.append({type, id, strings});
  }
  QStringList messages;
  QList<TEvent> events;
  bool answer = false;
};

TSchedTask Weekly(bool silent = true) {
  TSchedTask task;
  task.SName = QStringLiteral("Week");
  task.Task = QStringLiteral("/home/ann/Korvane/docs.buj");
  task.Cycles = 2;
  task.Steps = 7;
  task.FirstDay = 1;
  task.Silent = silent;
  return task;
}

// FirstDay 0 makes the schedule number its steps instead of naming weekdays: 5 steps and 3 cycles
// count from 1 to 15, with a full backup at the start of each cycle.
TSchedTask Numbered(int steps, int cycles, bool diff, bool silent = true) {
  TSchedTask task;
  task.SName = QStringLiteral("Num");
  task.Task = QStringLiteral("/home/ann/Korvane/docs.buj");
  task.Steps = steps;
  task.Cycles = cycles;
  task.FirstDay = 0;
  task.Diff = diff;
  task.Silent = silent;
  return task;
}

// One planer over one schedule whose settings file lies in a temporary folder; the
// clock shows `today`.
class PlanerRun : public ::testing::Test {
 protected:
  // The schedule has to be in the file before a run, as a run writes only its counters there.
  // Calling Make again starts over with a fresh file and planer, but keeps what the sinks have
  // recorded.
  void Make(const TSchedTask& task, bool batch = false, bool interactive = false) {
    TPlanerSettings settings;
    settings.JobDir = QStringLiteral("/home/ann/Korvane/");
    settings.Schedules = {task};
    auto ini = TUnicodeIniFile::CreateForWrite(IniName(), true);
    WritePlanerSettings(ini, settings);
    ini.Destroy();
    TPlanerSetup setup;
    setup.KvPath = QStringLiteral("/opt/kv/korvane");
    setup.IniName = IniName();
    setup.SchedName = task.SName;
    setup.JobDir = settings.JobDir;
    setup.DefOptions = DefaultKorvaneOptions(false, IniName());
    setup.IsBatch = batch;
    setup.IntAct = interactive;
    // The clock reads today at each call, so RunOn can move the date while the same planer keeps
    // its counters.
    planer = std::make_unique<TPlaner>(setup, settings.Schedules, sinks, sinks, starter,
                                       [this] { return today; });
  }
  QString IniName() const { return dir.filePath(QStringLiteral("kvplaner.ini")); }
  // Runs the schedule on day and returns the folders of the starts it made, a
  // waited-for start marked with "wait:".
  QStringList RunOn(const QDate& day) {
    today = day;
    // Only the starts are cleared; messages and events add up over runs, which is why tests look
    // at the last ones.
    starter.starts.clear();
    planer->RunSchedule(0, DefaultKorvaneOptions(false, IniName()));
    QStringList folders;
    // Argument 3 is the backup folder's option; mid(11) drops the 11 characters of "-backupdir:",
    // so "-backupdir:BuMo1F" gives BuMo1F.
    for (const TStart& s : starter.starts)
      folders.append((s.wait ? QStringLiteral("wait:") : QString()) + s.args[3].mid(11));
    return folders;
  }
  // Goes through the file, not the planer's memory, so it shows what a later start would read.
  // value(0) gives a default task if the file has no schedule.
  TSchedTask Stored() const {
    const auto ini = TUnicodeIniFile::CreateForRead(IniName());
    return ReadPlanerSettings(ini, QString()).Schedules.value(0);
  }

  QTemporaryDir dir;
  TRecordingStarter starter;
  TRecordingSinks sinks;
  std::unique_ptr<TPlaner> planer;
  QDate today = kMonday;
};

// The weekly name joins weekday, week and mode letter, the week without padding: 1, 12, Full is
// BuMo12F. A numbered name pads the step to the width of the total, at least two digits: step 1 is
// 01 of 15, but 001 of 100.
TEST(StepFolders, NamesOfWeeklyAndNumberedSteps) {
  EXPECT_EQ(WeeklyStepFolder(1, 1, TStepMode::Full), QStringLiteral("BuMo1F"));
  EXPECT_EQ(WeeklyStepFolder(2, 1, TStepMode::Differential), QStringLiteral("BuTu1D"));
  EXPECT_EQ(WeeklyStepFolder(7, 9, TStepMode::Incremental), QStringLiteral("BuSu9I"));
  EXPECT_EQ(WeeklyStepFolder(1, 12, TStepMode::Full), QStringLiteral("BuMo12F"));
  struct TCase {
    int step;
    qint64 total;
    TStepMode mode;
    const char* folder;
  } cases[] = {
      {1, 15, TStepMode::Full, "Bu01F"},
      {2, 15, TStepMode::Incremental, "Bu02I"},
      {99, 99, TStepMode::Differential, "Bu99D"},
      {1, 100, TStepMode::Full, "Bu001F"},
      {14, 100, TStepMode::Differential, "Bu014D"},
      {100, 100, TStepMode::Full, "Bu100F"},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(NumberedStepFolder(c.step, c.total, c.mode), QLatin1String(c.folder))
        << c.step << " of " << c.total;
  EXPECT_EQ(DayNumber(QDate(1899, 12, 30)), 0);
  EXPECT_EQ(DayNumber(QDate(2000, 1, 1)), 36526);
}

TEST(StepArguments, TaskFilesAreAbsoluteSoNoNameCanPassForAnOption) {
  const QStringList tail{QStringLiteral("-startapp:kvplaner"), QStringLiteral("-mode:incremental"),
                         QStringLiteral("-backupdir:Bu02I"), QStringLiteral("-force"),
                         QStringLiteral("-hide")};
  // A relative name is put behind the job folder, so the argument begins with a slash even though
  // the file name begins with a dash.
  EXPECT_EQ(
      StepArguments(QStringLiteral("-end.buj"), QStringLiteral("/home/ann/Korvane/"),
                    TStepMode::Incremental, QStringLiteral("Bu02I"), {QStringLiteral("-hide")}),
      QStringList{QStringLiteral("/home/ann/Korvane/-end.buj")} + tail);
  EXPECT_EQ(
      StepArguments(QStringLiteral("/t/a b.buj"), QStringLiteral("/x"), TStepMode::Incremental,
                    QStringLiteral("Bu02I"), {QStringLiteral("-hide")}),
      QStringList{QStringLiteral("/t/a b.buj")} + tail);
}

TEST_F(PlanerRun, WeeklyScheduleOverTwoWeeksAndBackToItsStart) {
  Make(Weekly());
  // Steps 1 and 8 open a week and are full; day 14 is past the last of the 14 steps, so it uses
  // BuMo1F again.
  const char* const expected[] = {"BuMo1F", "BuTu1D", "BuWe1D", "BuTh1D", "BuFr1D", "BuSa1D",
                                  "BuSu1D", "BuMo2F", "BuTu2D", "BuWe2D", "BuTh2D", "BuFr2D",
                                  "BuSa2D", "BuSu2D", "BuMo1F", "BuTu1D"};
  for (int day = 0; day < 16; ++day)
    EXPECT_EQ(RunOn(kMonday.addDays(day)), QStringList{QLatin1String(expected[day])})
        << "day " << day;
  // The korvane command of a step, and the counters of the last run in the file.
  EXPECT_EQ(starter.starts[0].args,
            (QStringList{QStringLiteral("/home/ann/Korvane/docs.buj"),
                         QStringLiteral("-startapp:kvplaner"), QStringLiteral("-mode:differential"),
                         QStringLiteral("-backupdir:BuTu1D"), QStringLiteral("-force"),
                         QStringLiteral("-hide"), QStringLiteral("-logmode:1")}));
  // After step 2 of the second round the next step is 3, and the last full backup is that of step
  // 1.
  const TSchedTask stored = Stored();
  EXPECT_EQ(stored.NextCyc, 3);
  EXPECT_EQ(stored.LastFull, 1);
  EXPECT_EQ(stored.LastDay, DayNumber(kMonday.addDays(15)));
  EXPECT_EQ(sinks.events.last().id, kEventStepStarted);
  EXPECT_EQ(sinks.events.last().strings,
            (QStringList{QStringLiteral("Week"), QStringLiteral("/home/ann/Korvane/docs.buj"),
                         QStringLiteral("Differential"), QStringLiteral("2")}));
}

TEST_F(PlanerRun, MissedFirstDayMakesTheCatchUpFullBackupAndWaitsForIt) {
  Make(Weekly());
  for (int day = 0; day < 7; ++day) RunOn(kMonday.addDays(day));
  // The second Monday has no run: Tuesday is step 8, whose week has no full backup.
  starter.results = {kExitCodeFlag | 0x104, 0};
  // Two starts in one run: the full backup missing from week 2 is made first and waited for, so
  // the differential one begins only once it has ended.
  EXPECT_EQ(RunOn(kMonday.addDays(8)),
            (QStringList{QStringLiteral("wait:BuMo2F"), QStringLiteral("BuTu2D")}));
  EXPECT_EQ(starter.starts[0].args[2], QStringLiteral("-mode:full"));
  // Its exit code is reported (lowest eight bits); the run goes on and stores.
  ASSERT_GE(sinks.events.size(), 2);
  // The run went on after the exit code, so that event is followed by the next start's and lies
  // second from the end.
  const TEvent& exitEvent = sinks.events[sinks.events.size() - 2];
  EXPECT_EQ(exitEvent.id, kEventStartFailed);
  EXPECT_EQ(exitEvent.type, TEventType::Information);
  // 0x104 cut to its lowest eight bits is 0x04, hence 4.
  EXPECT_EQ(exitEvent.strings.value(0), QStringLiteral("ExitCode = 4"));
  // Both starts belong to step 8: NextCycle moves by one, to 9, and LastFull 8 records that week 2
  // now has its full backup.
  const TSchedTask stored = Stored();
  EXPECT_EQ(stored.NextCyc, 9);
  EXPECT_EQ(stored.LastFull, 8);
  // The next days go on in week 2 without another catch-up.
  EXPECT_EQ(RunOn(kMonday.addDays(9)), QStringList{QStringLiteral("BuWe2D")});
}

TEST_F(PlanerRun, WeeklyScheduleWaitsForItsFirstDay) {
  TSchedTask task = Weekly(false);
  task.FirstDay = 5;  // Friday
  Make(task);
  // Monday to Thursday start nothing and store nothing, so Friday is still step 1 and full.
  for (int day = 0; day < 4; ++day) {
    EXPECT_TRUE(RunOn(kMonday.addDays(day)).isEmpty());
    EXPECT_TRUE(
        sinks.messages.last().startsWith(QStringLiteral("info: First full backup on next \"")));
    EXPECT_TRUE(sinks.messages.last().contains(QLocale::system().dayName(5)));
  }
  EXPECT_EQ(Stored().NextCyc, 0);
  EXPECT_EQ(Stored().LastDay, 0);
  EXPECT_EQ(RunOn(kMonday.addDays(4)), QStringList{QStringLiteral("BuFr1F")});
  EXPECT_EQ(RunOn(kMonday.addDays(5)), QStringList{QStringLiteral("BuSa1D")});
}

TEST_F(PlanerRun, NumberedScheduleWrapsAfterItsLastStep) {
  Make(Numbered(5, 3, false));
  QStringList folders;
  // 3 cycles of 5 steps make 15: steps 1, 6 and 11 are full, and the 16th run is step 1 again.
  for (int day = 0; day < 16; ++day) folders += RunOn(kMonday.addDays(day));
  EXPECT_EQ(folders,
            (QStringList{"Bu01F", "Bu02I", "Bu03I", "Bu04I", "Bu05I", "Bu06F", "Bu07I", "Bu08I",
                         "Bu09I", "Bu10I", "Bu11F", "Bu12I", "Bu13I", "Bu14I", "Bu15I", "Bu01F"}));
  // Steps count runs, not days: a skipped day leaves the step where it was.
  EXPECT_EQ(RunOn(kMonday.addDays(20)), QStringList{QStringLiteral("Bu02I")});
}

TEST_F(PlanerRun, SameDayRunsOnlyWhenConfirmed) {
  struct TCase {
    bool interactive;
    bool answer;
    QStringList secondRun;
    const char* report;
  } cases[] = {
      {false, false, {}, "info: Backup already done for this day!"},
      {true, false, {}, "ask: Backup already done for this day!"},
      {true, true, {QStringLiteral("Bu02D")}, "ask: Backup already done for this day!"},
  };
  // Each case runs steps 1 and 2 on two days, then repeats the second day. Without interactive
  // nothing is asked and the refusal is only reported; a yes runs step 2 again, into the same
  // folder.
  for (const TCase& c : cases) {
    sinks.messages.clear();
    sinks.answer = c.answer;
    Make(Numbered(4, 2, true, false), false, c.interactive);
    RunOn(kMonday);
    EXPECT_EQ(RunOn(kMonday.addDays(1)), QStringList{QStringLiteral("Bu02D")});
    const TSchedTask before = Stored();
    EXPECT_EQ(RunOn(kMonday.addDays(1)), c.secondRun);
    EXPECT_TRUE(sinks.messages.join(QLatin1Char('|')).contains(QLatin1String(c.report)))
        << c.report;
    // A repeated step ends with the same counters as the first run of the day.
    EXPECT_EQ(Stored().NextCyc, before.NextCyc);
    EXPECT_EQ(Stored().LastDay, before.LastDay);
  }
  // Repeating step 1 goes back from the wrap-around.
  Make(Numbered(2, 1, true, false), false, true);
  // With 2 steps in all, NextCycle is back at 1 after step 2; the step to repeat is then 2, the
  // one before the wrap, not 0.
  sinks.answer = true;
  RunOn(kMonday);
  RunOn(kMonday.addDays(1));
  EXPECT_EQ(RunOn(kMonday.addDays(1)), QStringList{QStringLiteral("Bu02D")});
  EXPECT_EQ(Stored().NextCyc, 1);
}

// Silent outweighs interactive: no question is asked even though one could be, and the event log
// gets the report.
TEST_F(PlanerRun, SilentScheduleReportsTheSameDayAsAnEvent) {
  Make(Numbered(4, 2, true), false, true);
  RunOn(kMonday);
  EXPECT_TRUE(RunOn(kMonday).isEmpty());
  EXPECT_EQ(sinks.events.last().id, kEventAlreadyDone);
  EXPECT_TRUE(sinks.messages.isEmpty());
}

TEST_F(PlanerRun, FailedStartStoresNothing) {
  Make(Numbered(4, 2, true));
  starter.results = {2};  // file not found
  // The result 2 carries no kExitCodeFlag, so the start itself failed. The attempt is still
  // recorded, hence the folder, but the counters stay at 0 and the next run would take step 1
  // again.
  EXPECT_EQ(RunOn(kMonday), QStringList{QStringLiteral("Bu01F")});
  EXPECT_EQ(sinks.events.last().type, TEventType::Error);
  EXPECT_EQ(sinks.events.last().id, kEventStartFailed);
  EXPECT_FALSE(sinks.events.last().strings.value(0).isEmpty());
  EXPECT_EQ(Stored().NextCyc, 0);
  EXPECT_EQ(Stored().LastDay, 0);
  // Shown as a message where somebody can see it.
  TSchedTask shown = Numbered(4, 2, true);
  shown.Silent = false;
  Make(shown);
  starter.results = {13};
  RunOn(kMonday);
  EXPECT_TRUE(sinks.messages.last().startsWith(QStringLiteral("error: Error ")))
      << sinks.messages.last().toStdString();
  EXPECT_TRUE(
      sinks.messages.last().contains(QStringLiteral("on starting \"korvane\"!\r\nSchedule: Num")));
  EXPECT_EQ(Stored().NextCyc, 0);
}

TEST_F(PlanerRun, CheckScheduleFindsTheNameAndHandsOnUnknownOptions) {
  TSchedTask task = Numbered(4, 2, true);
  Make(task);
  TPlanerSetup setup;
  setup.KvPath = QStringLiteral("/opt/kv/korvane");
  setup.IniName = IniName();
  // Differs from Num in case only: names are matched without regard to it.
  setup.SchedName = QStringLiteral("nUM");
  setup.DefOptions = DefaultKorvaneOptions(true, IniName());
  setup.OtherOptions = {QStringLiteral("/quiet"), QStringLiteral("-logdir:/tmp/x y")};
  TPlaner withOptions(setup, {task}, sinks, sinks, starter, [] { return kMonday; });
  EXPECT_EQ(withOptions.CheckSchedule(), TPlanerOutcome::poDone);
  ASSERT_EQ(starter.starts.size(), 1);
  EXPECT_EQ(starter.starts[0].program, QStringLiteral("/opt/kv/korvane"));
  // The first five arguments are the task file, -startapp, -mode, -backupdir and -force; the
  // options follow. Given options replace the defaults altogether, so neither -hide nor -ini
  // appears here.
  EXPECT_EQ(starter.starts[0].args.mid(5), setup.OtherOptions);

  setup.OtherOptions.clear();
  TPlaner withDefaults(setup, {task}, sinks, sinks, starter, [] { return kMonday.addDays(1); });
  EXPECT_EQ(withDefaults.CheckSchedule(), TPlanerOutcome::poDone);
  EXPECT_EQ(starter.starts[1].args.mid(5),
            (QStringList{QStringLiteral("-hide"), QStringLiteral("-logmode:1"),
                         QStringLiteral("-ini:") + IniName()}));
}

// Every error ends the start as failed; where nobody sees a message it goes to the
// event log and as an error line, else it is shown. Only a start without a schedule's
// name on a desktop asks for the window.
TEST_F(PlanerRun, CheckScheduleWithoutWhatItNeeds) {
  Make(Numbered(4, 2, true));
  using enum TPlanerOutcome;
  // A missing main program is still tried once, with an empty path, and fails with 2; in these
  // cases only batch adds kEventMainProgramMissing before that. Its message is an error line on
  // the desktop too, because the schedule is silent. The other failures happen before a start.
  struct TCase {
    const char* name;
    bool kvFound;
    bool iniFound;
    const char* schedule;
    bool batch;
    TPlanerOutcome outcome;
    QList<std::uint32_t> events;
    int starts;
    const char* message;  // the start of the last message
  } cases[] = {
      {"missing korvane, batch",
       false,
       true,
       "Num",
       true,
       poFailed,
       {kEventMainProgramMissing, kEventStartFailed},
       1,
       "line: Error "},
      {"missing korvane, desktop",
       false,
       true,
       "Num",
       false,
       poFailed,
       {kEventStartFailed},
       1,
       "line: Error "},
      {"unknown schedule, batch",
       true,
       true,
       "Other",
       true,
       poFailed,
       {kEventScheduleNotFound},
       0,
       "line: Schedule \"Other\" not found!"},
      {"unknown schedule, desktop",
       true,
       true,
       "Other",
       false,
       poFailed,
       {},
       0,
       "error: Schedule \"Other\" not found!"},
      {"no schedule name, batch",
       true,
       true,
       "",
       true,
       poFailed,
       {kEventScheduleNotFound},
       0,
       "line: No schedule named"},
      {"no schedule name, desktop", true, true, "", false, poWindowNeeded, {}, 0, nullptr},
      {"missing settings, batch",
       true,
       false,
       "Num",
       true,
       poFailed,
       {kEventScheduleNotFound},
       0,
       "line: Korvane\r\nFile"},
      {"missing settings, desktop",
       true,
       false,
       "Num",
       false,
       poFailed,
       {},
       0,
       "error: Korvane\r\nFile"},
  };
  for (const TCase& c : cases) {
    sinks.events.clear();
    sinks.messages.clear();
    starter.starts.clear();
    TPlanerSetup setup;
    setup.KvPath = c.kvFound ? QStringLiteral("/opt/kv/korvane") : QString();
    setup.IniName = c.iniFound ? IniName() : dir.filePath(QStringLiteral("none.ini"));
    setup.SchedName = QLatin1String(c.schedule);
    setup.IsBatch = c.batch;
    // Replaced, not appended to: a case without a start leaves its result in the queue.
    starter.results = {c.kvFound ? 0u : 2u};
    TPlaner planer(setup, {Numbered(4, 2, true)}, sinks, sinks, starter, [] { return kMonday; });
    EXPECT_EQ(planer.CheckSchedule(), c.outcome) << c.name;
    QList<std::uint32_t> ids;
    for (const TEvent& e : sinks.events) ids.append(e.id);
    EXPECT_EQ(ids, c.events) << c.name;
    EXPECT_EQ(starter.starts.size(), c.starts) << c.name;
    if (c.message) {
      // Without a message, value(-1) gives an empty string, so the check fails with its text
      // instead of reading outside the list.
      EXPECT_TRUE(
          sinks.messages.value(sinks.messages.size() - 1).startsWith(QLatin1String(c.message)))
          << c.name << ": " << sinks.messages.join(" | ").toStdString();
    } else {
      EXPECT_TRUE(sinks.messages.isEmpty()) << c.name;
    }
  }
}

}  // namespace
