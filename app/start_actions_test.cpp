#include "app/start_actions.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <functional>

#include "app/parallel_runs.h"
#include "app/schedule_steps.h"
#include "foundation/date_format.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/scratch_dir.h"

namespace {

const TDateTime kMonday = 46370 + 0.5;  // 2026-12-14 12:00

struct TJobCall {
  QString kind;  // "backup", "restore", "verify", "cleanup"
  int nr = 0;
  TInteraction ia = TInteraction::iaNone;
  QString path;
  int aktZyk = 0;  // current step of the automatic task at the call
};

class TFakeJobs : public IRunJobs {
 public:
  TFakeJobs(TProgramState& state, TGlobalSettings& settings) : state(state), settings(settings) {}
  void SetCommandValues(const TJobCommandValues& v) override { values = v; }
  void SetBuAction(int action) override { buAction = action; }
  void SetSimulated(bool) override {}
  TBuResult DoBackupJob(int nr, TInteraction ia, TThreadPriority, const QString& path) override {
    const int akt =
        nr > 0 ? settings.AutoTasks[static_cast<std::size_t>(nr - 1)].SchedProps.AktZyk : 0;
    return Record({"backup", nr, ia, path, akt});
  }
  TBuStatus BuStatus() const override { return status; }
  void SetBuStatus(TBuStatus s) override { status = s; }
  TBuResult StartRestoreJob(const QString& f, int, int, TInteraction ia) override {
    return Record({"restore", 0, ia, f});
  }
  TBuResult StartVerifyJob(const QString& f, int, int, int, TInteraction ia) override {
    return Record({"verify", 0, ia, f});
  }
  TBuResult StartCleanupJob(const QString& f, int, int, TInteraction ia) override {
    return Record({"cleanup", 0, ia, f});
  }

  TBuResult Record(const TJobCall& call) {
    calls.append(call);
    if (onRun) return onRun(call);
    // A missing backup task fails as the runner reports it.
    if (call.kind == "backup" && !QFile::exists(call.path)) {
      state.ProgramExitCode = 1;
      return TBuResult::brError;
    }
    return TBuResult::brOK;
  }

  TProgramState& state;
  TGlobalSettings& settings;
  TJobCommandValues values;
  int buAction = -1;
  TBuStatus status = TBuStatus::bsOK;
  QList<TJobCall> calls;
  std::function<TBuResult(const TJobCall&)> onRun;
};

// The real power requests (written to the dry-run file), the rest recorded.
class TRecordingSystem : public TQuietSystemActions {
 public:
  void WriteEvent(int type, quint32 id, const QStringList& strings) override {
    events.append({type, id});
    eventStrings.append(strings);
  }
  void ShowError(const QString& text) override { errors << text; }
  void WriteLine(const QString& text) override { lines << text; }
  bool Confirm(const QString& text) override {
    questions << text;
    return confirms;
  }
  bool GetDefaultTask(const QString& taskFolder, QString& task) override {
    choices << taskFolder + u'|' + task;
    if (picked.isEmpty()) return false;
    task = picked;
    return true;
  }
  bool ShowLog(const QString& name) override {
    shownLogs << name;
    return true;
  }
  void WaitSeconds(int s) override { waited << s; }
  int LoggedOnSessionCount() override { return otherSessions; }
  void ShowRunStart(const QString& kind, const QString& tasks) override {
    runStarts << kind + u'|' + tasks;
  }

  QList<QPair<int, quint32>> events;
  QList<QStringList> eventStrings;
  QStringList errors, lines, shownLogs, questions, choices;
  QStringList runStarts;  // "kind|tasks" of each run whose start is shown
  bool confirms = false;
  QString picked;  // the default task chosen; empty: the choice is cancelled
  QList<int> waited;
  int otherSessions = -1;
};

class StartActionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    root = dir.path() + "/";
    dryRun = root + "power.txt";
    qputenv("KORVANE_POWER_DRYRUN", dryRun.toUtf8());
    state.TaskFolder = root + "tasks/";
    state.ProgramSettings.Directories.LogDir = root + "logs/";
    QDir().mkpath(state.TaskFolder);
    settings.Clock = [this] { return now; };
    settings.IniName = root + "Korvane.ini";
    for (int i = 0; i < 16; ++i) settings.AutoTasks.emplace_back(QString(), settings.Clock);
  }
  void TearDown() override { qunsetenv("KORVANE_POWER_DRYRUN"); }

  QString Task(const QString& name) {
    QFile f(state.TaskFolder + name);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    return state.TaskFolder + name;
  }
  void SetAuto(int i, const QString& path, TAutoStart kind) {
    TAutoTask& t = settings.AutoTasks[static_cast<std::size_t>(i)];
    t.TaskPath = path;
    t.BuProcess = kind;
  }
  QStringList Power() {
    QFile f(dryRun);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
  }
  // Parses args, runs the batch start and the program end; returns the exit code.
  int Run(const QStringList& args) {
    cmd = TCommandLine();
    for (const QString& a : args) ParseOption(cmd, a, [](int n) { return n; });
    TStartActions actions(cmd, state, settings, jobs, system);
    actions.ChildProgram = childProgram;
    EXPECT_TRUE(actions.IsBatchStart());
    actions.RunBatch();
    actions.Finish();
    return state.ProgramExitCode;
  }

  TScratchDir dir;
  QString root, dryRun;
  TDateTime now = kMonday;
  TProgramState state;
  TGlobalSettings settings{state};
  TFakeJobs jobs{state, settings};
  TRecordingSystem system;
  TCommandLine cmd;
  QString childProgram;
};

TEST_F(StartActionsTest, ForceRunsTaskFilesInOrder) {
  const QString a = Task("a.buj");
  const QString b = Task("My b.buj");
  EXPECT_EQ(Run({"-force", "a", "My b.buj"}), 0);
  ASSERT_EQ(jobs.calls.size(), 2);
  EXPECT_EQ(jobs.calls[0].path, a);
  EXPECT_EQ(jobs.calls[1].path, b);
  EXPECT_EQ(jobs.calls[0].nr, -1);
  EXPECT_EQ(jobs.calls[0].ia, TInteraction::iaDelay);
  EXPECT_TRUE(Power().isEmpty());
  EXPECT_TRUE(system.waited.isEmpty());  // no delay given: nothing waits
  EXPECT_EQ(system.runStarts, QStringList{"Backup task|" + cmd.CmdTasks});
  EXPECT_TRUE(cmd.CmdTasks.contains("My b.buj"));
}

TEST_F(StartActionsTest, MissingTaskFileEndsWithTaskNotFound) {
  EXPECT_EQ(Run({"-force", "missing.buj"}), 1);
  ASSERT_EQ(jobs.calls.size(), 1);
  EXPECT_EQ(jobs.calls[0].path, state.TaskFolder + "missing.buj");
}

TEST_F(StartActionsTest, RepeatedAndCancelledRuns) {
  Task("a.buj");
  Task("b.buj");
  int runs = 0;
  jobs.onRun = [&](const TJobCall&) { return ++runs == 1 ? TBuResult::brRepeat : TBuResult::brOK; };
  Run({"-force", "a", "b"});
  EXPECT_EQ(jobs.calls.size(), 3);  // a twice, then b

  jobs.calls.clear();
  jobs.onRun = [&](const TJobCall&) {
    jobs.status = TBuStatus::bsCanceled;
    return TBuResult::brOK;
  };
  Run({"-force", "a", "b"});
  EXPECT_EQ(jobs.calls.size(), 1);
}

TEST_F(StartActionsTest, AfterRunActionsAndErrorMask) {
  Task("a.buj");
  struct Case {
    QStringList args;
    TBuResult result;
    int exitCode;
    QStringList power;
  } const cases[] = {
      {{"-force", "a", "-end:shutdown", "-erractions:2"}, TBuResult::brShutdown, 2, {}},
      {{"-force", "a", "-end:shutdown", "-erractions:2"}, TBuResult::brShutdown, 5, {"PowerOff"}},
      {{"-force", "a", "-end:shutdown", "-erractions:2"}, TBuResult::brShutdown, 4, {"PowerOff"}},
      {{"-force", "a", "-end:shutdown", "-erractions:16"}, TBuResult::brShutdown, 4, {}},
      {{"-force", "a", "-end:shutdown"}, TBuResult::brError, 4, {}},
      {{"-force", "a", "-end:log"}, TBuResult::brLogOff, 0, {"TerminateSession"}},
      {{"-force", "a", "-end:restart"}, TBuResult::brOK, 0, {"Reboot"}},
      {{"-force", "a", "-end:hybrid"}, TBuResult::brOK, 0, {"PowerOff"}},
      {{"-force", "a", "-suspend:standby"}, TBuResult::brStandby, 0, {"Suspend"}},
      {{"-force", "a", "-end:hib"}, TBuResult::brHibernate, 0, {"Hibernate"}},
      // The runs get no action, but the end of the program still shuts down.
      {{"-force", "a", "-end:shutdown", "-noaction"}, TBuResult::brOK, 0, {"PowerOff"}},
      {{"-force", "a", "-end:lockdown"}, TBuResult::brShutdown, 0, {"LockSession", "PowerOff"}},
  };
  for (const Case& c : cases) {
    QFile::remove(dryRun);
    jobs.onRun = [&](const TJobCall&) {
      state.ProgramExitCode = c.exitCode;
      return c.result;
    };
    EXPECT_EQ(Run(c.args), c.exitCode);
    EXPECT_EQ(Power(), c.power) << c.args.join(' ').toStdString();
  }
}

TEST_F(StartActionsTest, StartsWithoutTheTaskTheyNeedSayItAndEndWith1) {
  // No automatic task is set either: -force has nothing to run.
  for (const char* option : {"-clean", "-verify", "-restore", "-force"}) {
    system.errors.clear();
    EXPECT_EQ(Run({option}), 1) << option;
    EXPECT_EQ(system.errors.size(), 1) << option;
    EXPECT_TRUE(system.errors.value(0).contains(QString(option) + " needs a task")) << option;
  }
  EXPECT_TRUE(jobs.calls.isEmpty());
}

TEST_F(StartActionsTest, RefusedAfterRunActionFailsTheStartWithItsLine) {
  Task("a.buj");
  jobs.onRun = [](const TJobCall&) { return TBuResult::brShutdown; };
  // A dry run that cannot write its line stands for a session manager that refuses.
  qputenv("KORVANE_POWER_DRYRUN", (root + "missing/power.txt").toUtf8());
  EXPECT_EQ(Run({"-force", "a", "-end:shutdown", "-prompt:quiet"}), kExitActionFailed);
  ASSERT_EQ(system.lines.size(), 1);
  EXPECT_TRUE(system.lines[0].startsWith("Error on shutting down or logging off!"));
  system.lines.clear();
  jobs.onRun = [](const TJobCall&) { return TBuResult::brStandby; };
  EXPECT_EQ(Run({"-force", "a", "-suspend:standby", "-prompt:quiet"}), kExitActionFailed);
  EXPECT_EQ(system.lines.size(), 1);
}

TEST_F(StartActionsTest, RestartRunsTasksWithoutAfterRunAction) {
  Task("a.buj");
  Run({"-force", "a", "-end:restart"});
  EXPECT_EQ(jobs.calls[0].nr, 0);
  EXPECT_EQ(jobs.buAction, 0);
}

TEST_F(StartActionsTest, IdleShutdownWaitsForOtherUsers) {
  Task("a.buj");
  jobs.onRun = [](const TJobCall&) { return TBuResult::brShutdown; };
  system.otherSessions = 2;
  Run({"-force", "a", "-end:idleoff"});
  EXPECT_TRUE(Power().isEmpty());
  system.otherSessions = -1;
  Run({"-force", "a", "-end:idleoff"});
  EXPECT_EQ(Power(), QStringList{"PowerOff"});
}

TEST_F(StartActionsTest, AutomaticTasks) {
  const QString t1 = Task("one.buj");
  const QString t2 = Task("two.buj");
  const QString t3 = Task("three.buj");
  SetAuto(0, t1, TAutoStart::asLogon);
  SetAuto(1, t2, TAutoStart::asNone);
  SetAuto(4, t3, TAutoStart::asByRequest);
  settings.AutoTasks[4].WeekDay = 1;  // Mondays
  settings.AutoTasks[0].AutoEnd = TInteraction::iaQuiet;

  EXPECT_EQ(Run({"-force"}), 0);  // no task: all automatic tasks
  EXPECT_EQ(system.runStarts, QStringList{"Backup task|#"});
  ASSERT_EQ(jobs.calls.size(), 2);
  EXPECT_EQ(jobs.calls[0].nr, 1);
  EXPECT_EQ(jobs.calls[1].nr, 5);
  EXPECT_EQ(jobs.calls[0].ia, TInteraction::iaDelay);
  EXPECT_EQ(jobs.buAction, 0);  // automatic tasks bring their own actions

  jobs.calls.clear();
  Run({"-force", "#0"});
  ASSERT_EQ(jobs.calls.size(), 1);
  EXPECT_EQ(jobs.calls[0].nr, 5);
  now = kMonday + 1;  // Tuesday: not in its weekday set
  jobs.calls.clear();
  Run({"-force", "#0"});
  EXPECT_TRUE(jobs.calls.isEmpty());

  jobs.calls.clear();
  EXPECT_EQ(Run({"-force", "#2"}), 0);  // deactivated, but named: it runs
  ASSERT_EQ(jobs.calls.size(), 1);
  EXPECT_EQ(jobs.calls[0].path, t2);

  for (const char* missing : {"#3", "#17"}) {
    jobs.calls.clear();
    EXPECT_EQ(Run({"-force", missing}), 1) << missing;
    EXPECT_TRUE(jobs.calls.isEmpty());
  }
}

TEST_F(StartActionsTest, MissedFullBackupRunsBeforeTheDaysStep) {
  const QString t = Task("daily.buj");
  SetAuto(0, t, TAutoStart::asDaily);
  TSchedule& s = settings.AutoTasks[0].SchedProps;
  s = {1,
       5,
       5,
       0,
       7,
       0,
       TSchedMode::smDiff};  // daily, 7 steps, full on Monday; last run Friday step 5
  settings.AutoTasks[0].LastTime = kMonday - 3;
  now = kMonday + 1;  // Tuesday
  Run({"-force", "#1"});
  ASSERT_EQ(jobs.calls.size(), 2);
  EXPECT_EQ(jobs.calls[0].aktZyk, 1);  // the full backup
  EXPECT_EQ(jobs.calls[1].aktZyk, 2);  // Tuesday's step
  EXPECT_EQ(s.AktZyk, 2);
}

TEST_F(StartActionsTest, ToolTasks) {
  const QString r = Task("r.rsj");
  const QString v = Task("v.vfj");
  EXPECT_EQ(Run({"-restore", "r"}), 0);
  EXPECT_EQ(Run({"-verify", "v.vfj"}), 0);
  EXPECT_EQ(system.runStarts, QStringList({"Restore task|r", "Verify task|v.vfj"}));
  ASSERT_EQ(jobs.calls.size(), 2);
  EXPECT_EQ(jobs.calls[0].kind, "restore");
  EXPECT_EQ(jobs.calls[0].path, r);
  EXPECT_EQ(jobs.calls[0].ia, TInteraction::iaDelay);
  EXPECT_EQ(jobs.calls[1].kind, "verify");

  // A missing tool task fails the start; quiet runs report it as an event.
  jobs.calls.clear();
  state.EventSourceRegistered = true;
  EXPECT_EQ(Run({"-clean", "gone", "-quiet"}), 1);
  EXPECT_TRUE(jobs.calls.isEmpty());
  EXPECT_TRUE(system.events.contains(QPair<int, quint32>(1, 0xC0000010)));
  EXPECT_TRUE(system.events.contains(QPair<int, quint32>(4, 0x4000000A)));
  EXPECT_TRUE(system.errors.isEmpty());
  EXPECT_EQ(Run({"-clean", "gone"}), 1);
  EXPECT_EQ(system.errors.size(), 1);

  // Each kind writes its own event, and the tasks after a missing one still run.
  const struct {
    const char* option;
    const char* ext;
    quint32 event;
  } kinds[] = {{"-restore", "rsj", 0xC000000F},
               {"-verify", "vfj", 0xC0000014},
               {"-clean", "cuj", 0xC0000010}};
  for (const auto& k : kinds) {
    system.events.clear();
    jobs.calls.clear();
    const QString a = Task(QStringLiteral("a.") + k.ext), b = Task(QStringLiteral("b.") + k.ext);
    EXPECT_EQ(Run({k.option, "gone", a, b, "-quiet"}), 1) << k.option;
    EXPECT_TRUE(system.events.contains(QPair<int, quint32>(1, k.event))) << k.option;
    EXPECT_EQ(jobs.calls.size(), 2) << k.option;
  }
}

TEST_F(StartActionsTest, ShowLogAndStartDelay) {
  Run({"-showlog", "Daily"});
  EXPECT_EQ(system.shownLogs, QStringList{root + "logs/Daily.log"});
  Task("a.buj");
  Run({"-force", "a", "-delay:2M"});
  EXPECT_EQ(system.waited, QList<int>{120});
}

TEST_F(StartActionsTest, CommandValuesReachTheJobs) {
  Run({"-force", "-zipname:Week.ZIP", "-timeslot:D7", "-logmode:13", "-mode:inc", "-dir:/srv/x",
       "-user:me:pw", "-wait:9"});
  EXPECT_EQ(jobs.values.CmdZip, "Week");
  EXPECT_EQ(jobs.values.CmdTmPeriod.Mode, TTimeMode::tmLastDays);
  EXPECT_EQ(jobs.values.CmdProtMode, 13);
  EXPECT_EQ(jobs.values.SpecMode, 3);
  EXPECT_EQ(jobs.values.ReplSourceDir, "/srv/x");
  EXPECT_EQ(jobs.values.AltPassword, "pw");
  EXPECT_EQ(state.ProgramSettings.ViewSettings.AutoWaitTime, 9);
  EXPECT_TRUE(jobs.values.DelTemp);
  EXPECT_FALSE(jobs.values.DownTask);
  // A folder to back up without a default task: nothing to run it with.
  EXPECT_EQ(state.ProgramExitCode, 1);
  EXPECT_TRUE(jobs.calls.isEmpty());

  // "-retain" keeps a failed copy's temporary target; a shut-down after the runs is
  // pending while they run.
  Task("a.buj");
  Run({"-force", "a", "-retain", "-end:shutdown"});
  EXPECT_FALSE(jobs.values.DelTemp);
  EXPECT_TRUE(jobs.values.DownTask);
}

TEST(ScheduleStepsTest, StepsOfTheCycleKinds) {
  TAutoTask task(QString(), [] { return kMonday; });
  TSchedule& s = task.SchedProps;
  // Daily over 5 days: plain steps, none on the day of the last run (except at log-on).
  s = {1, 2, 2, 0, 5, 0, TSchedMode::smNormal};
  task.LastTime = kMonday - 1;
  EXPECT_EQ(GetScheduleStep(task, TAutoStart::asDailyAt, kMonday), 3);
  task.LastTime = kMonday - 0.1;
  EXPECT_EQ(GetScheduleStep(task, TAutoStart::asDailyAt, kMonday), -1);
  EXPECT_EQ(GetScheduleStep(task, TAutoStart::asLogon, kMonday), 3);
  AdvanceScheduleStep(task, 3);
  EXPECT_EQ(s.AktZyk, 3);
  s.AktZyk = 5;
  EXPECT_EQ(GetScheduleStep(task, TAutoStart::asLogon, kMonday), 1);  // wraps

  // Weekly: the same step within the week of the last run, the next one after it.
  s = {2, 3, 3, 0, 4, 0, TSchedMode::smNormal};
  task.LastTime = kMonday - 2;  // Saturday of the week before
  EXPECT_EQ(GetScheduleStep(task, TAutoStart::asLogon, kMonday), kStepSet + 4);
  task.LastTime = kMonday + 0.1;
  EXPECT_EQ(GetScheduleStep(task, TAutoStart::asLogon, kMonday + 2), kStepSet + 3);
  EXPECT_EQ(ApplyScheduleStep(task, kStepSet + 3), kStepSet + 3);
  EXPECT_EQ(s.AktZyk, 3);

  // No cycle, or a cycle without length: no alternating schedule.
  s = {0, 0, 0, 0, 0, 0, TSchedMode::smNormal};
  EXPECT_EQ(GetScheduleStep(task, TAutoStart::asLogon, kMonday), 0);
  s = {1, 0, 1, 0, 0, 0, TSchedMode::smNormal};
  EXPECT_EQ(GetScheduleStep(task, TAutoStart::asLogon, kMonday), 0);
}

TEST(ScheduleStepsTest, MissedFullBackupAcrossTheWeekEnd) {
  TAutoTask task(QString(), [] { return kMonday; });
  TSchedule& s = task.SchedProps;
  struct Case {
    int fullDay;  // 0 Monday .. 6 Sunday
    int lastStep;
    TDateTime today;
    bool missed;
  } const cases[] = {
      {0, 5, kMonday + 1, true},   // full Monday, last Friday, today Tuesday
      {0, 5, kMonday, false},      // today is the full day
      {5, 5, kMonday + 1, true},   // full Saturday, passed over the week end
      {2, 1, kMonday + 1, false},  // full Wednesday still to come
      {2, 1, kMonday + 3, true},   // Thursday: Wednesday was missed
      {0, 1000, kMonday + 1, false}, {0, 0, kMonday + 1, true},
  };
  for (const Case& c : cases) {
    s = {1, c.lastStep, 2, 0, 7, c.fullDay, TSchedMode::smIncr};
    EXPECT_EQ(IsFullBackupMissed(task, c.today), c.missed) << c.fullDay << " " << c.lastStep;
  }
  s.SchedMode = TSchedMode::smNormal;
  EXPECT_FALSE(IsFullBackupMissed(task, kMonday + 3));
}

TEST(ScheduleStepsTest, NextScheduleDay) {
  const TDateTime at8 = kMonday - 0.5 + 8.0 / 24;                     // Monday 08:00
  EXPECT_DOUBLE_EQ(NextScheduleDay(0b0000100, true, at8), at8 + 2);   // Wednesday
  EXPECT_DOUBLE_EQ(NextScheduleDay(0b0000001, true, at8), at8);       // today
  EXPECT_DOUBLE_EQ(NextScheduleDay(0b0000001, false, at8), at8 + 7);  // next Monday
  EXPECT_DOUBLE_EQ(NextScheduleDay(0, true, at8), at8 + 7);           // empty set: a week on
  EXPECT_DOUBLE_EQ(NextScheduleDay(0, false, at8), at8 + 8);
}

// A stand-in for the child korvane: it copies its own argument vector from /proc to
// "<task>.args" and ends with the code written in the task file ("kill" ends it by a
// signal).
class ParallelStartTest : public StartActionsTest {
 protected:
  void SetUp() override {
    StartActionsTest::SetUp();
    childProgram = root + "child.sh";
    QFile f(childProgram);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(
        "#!/bin/sh\n"
        "for task; do :; done\n"
        "tr '\\0' '\\n' < /proc/$$/cmdline > \"$task.args\"\n"
        "code=$(cat \"$task\")\n"
        "[ \"$code\" = kill ] && kill -9 $$\n"
        "exit $code\n");
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  QString Task(const QString& name, const QByteArray& code) {
    const QString path = StartActionsTest::Task(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(code);
    return path;
  }
  // The child's arguments after the shell and the script.
  QStringList ChildArgs(const QString& task) {
    QFile f(task + ".args");
    if (!f.open(QIODevice::ReadOnly)) return {"<not started>"};
    return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts).mid(2);
  }
};

TEST_F(ParallelStartTest, OneChildPerTaskEndingWithTheLastFailureInListOrder) {
  const QString a = Task("a.buj", "0");
  const QString b = Task("b c;d.buj", "4");
  const QString e = Task("e.buj", "kill");
  const QString ini = "-ini:" + settings.IniName;
  EXPECT_EQ(
      Run({"-force", "-parallel", "-speed:fast", "-prompt:silent", "a", "b c;d.buj", "a.buj", "e"}),
      5);
  EXPECT_EQ(ChildArgs(a), QStringList({"-force", "-noaction", ini, "-hide", "-prompt:silent",
                                       "-speed:fast", "-xinst:1", a}));
  // A name with blanks and ";" is one argument.
  EXPECT_EQ(ChildArgs(b), QStringList({"-force", "-noaction", ini, "-hide", "-prompt:silent",
                                       "-speed:fast", "-xinst:2", b}));
  EXPECT_EQ(ChildArgs(e).mid(6), QStringList({"-xinst:3", e}));  // a task named twice runs once
  EXPECT_TRUE(jobs.calls.isEmpty());                             // nothing runs in the parent
  QStringList ends = system.lines;
  ends.sort();
  EXPECT_EQ(ends, QStringList({"Parallel task 1 (" + a + ") ended with exit code 0",
                               "Parallel task 2 (" + b + ") ended with exit code 4",
                               "Parallel task 3 (" + e + ") ended with exit code 5"}));

  // A missing task counts where it stands in the list; the last failure decides.
  system.lines.clear();
  EXPECT_EQ(Run({"-force", "-parallel", "missing", "b c;d.buj", "a"}), 4);
  ASSERT_EQ(jobs.calls.size(), 1);
  EXPECT_EQ(jobs.calls[0].path, state.TaskFolder + "missing.buj");  // reported as a run reports it
  EXPECT_EQ(Run({"-force", "-parallel", "b c;d.buj", "a", "missing"}), 1);
  Task("b c;d.buj", "0");
  EXPECT_EQ(Run({"-force", "-parallel", "b c;d.buj", "a"}), 0);
}

TEST_F(ParallelStartTest, ChildThatCannotStartIsReportedAndTheOthersGoOn) {
  Task("a.buj", "0");
  Task("b.buj", "0");
  childProgram = root + "no-such-program";
  EXPECT_EQ(Run({"-force", "-parallel", "a", "b"}), 5);
  EXPECT_EQ(system.errors, QStringList({"Error on starting Korvane: The file was not found.",
                                        "Error on starting Korvane: The file was not found."}));
  // One task alone runs in this process.
  EXPECT_EQ(Run({"-force", "-parallel", "a"}), 0);
  EXPECT_EQ(jobs.calls.size(), 1);
}

TEST_F(ParallelStartTest, SuspendAfterTheChildrenUnlessTheirCodeForbidsIt) {
  Task("a.buj", "0");
  Task("b.buj", "3");
  EXPECT_EQ(Run({"-force", "-parallel", "-suspend:standby", "a", "a.buj"}), 0);
  EXPECT_EQ(Power(), QStringList{"Suspend"});
  QFile::remove(dryRun);
  EXPECT_EQ(Run({"-force", "-parallel", "-suspend:standby", "-erractions:4", "a", "b"}), 3);
  EXPECT_TRUE(Power().isEmpty());
}

TEST(ChildRunOptionsTest, PromptSpeedAndStarter) {
  struct Case {
    TThreadPriority priority;
    TInteraction mode;
    int startedBy;
    QStringList options;
  } const cases[] = {
      {TThreadPriority::tpNormal, TInteraction::iaNone, 0, {}},
      {TThreadPriority::tpHigher,
       TInteraction::iaPrompt,
       1,
       {"-prompt:wait", "-speed:fast", "-startapp:scheduler"}},
      {TThreadPriority::tpLowest,
       TInteraction::iaDelay,
       5,
       {"-prompt:delay", "-speed:slow", "-startapp:kvmon"}},
      {TThreadPriority::tpIdle, TInteraction::iaQuiet, 6, {"-prompt:quiet", "-speed:slow"}},
      {TThreadPriority::tpNormal,
       TInteraction::iaErrorPrompt,
       4,
       {"-prompt:error", "-startapp:kvplaner"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ChildRunOptions(c.priority, c.mode, c.startedBy), c.options);
  EXPECT_EQ(ChildBaseArguments("/c/K v.ini", {"-prompt:quiet"}, "/l o g"),
            QStringList({"-force", "-noaction", "-ini:/c/K v.ini", "-hide", "-prompt:quiet",
                         "-logdir:/l o g"}));
}

// A one-click backup of a folder without a default task asks for one: the task chosen
// becomes the default (the settings file read back) and runs, as one task even where
// its name holds a comma; "No" or a cancelled choice runs nothing.
TEST_F(StartActionsTest, AOneClickBackupWithoutDefaultTaskAsksForOne) {
  const QString task = Task("a,b.buj");
  struct Case {
    bool confirms;
    QString picked;
    int choices, runs;
  } const cases[] = {{false, task, 0, 0}, {true, QString(), 1, 0}, {true, task, 1, 1}};
  for (const Case& c : cases) {
    jobs.calls.clear();
    system.choices.clear();
    system.confirms = c.confirms;
    system.picked = c.picked;
    Run({"-directory:" + root});
    EXPECT_EQ(system.choices.size(), c.choices);
    ASSERT_EQ(jobs.calls.size(), c.runs);
  }
  EXPECT_EQ(system.choices.first(), state.TaskFolder + u'|');
  EXPECT_EQ(jobs.calls.first().path, task);
  TProgramState other;
  TGlobalSettings again(other);
  again.DefTaskDir = state.TaskFolder;
  again.LoadFromIni(settings.IniName);
  EXPECT_EQ(other.ProgramSettings.OtherSettings.DefaultTask, task);

  // Known now: it runs without a question.
  system.questions.clear();
  jobs.calls.clear();
  Run({"-directory:" + root});
  EXPECT_TRUE(system.questions.isEmpty());
  ASSERT_EQ(jobs.calls.size(), 1);
  EXPECT_EQ(jobs.calls.first().path, task);
}

}  // namespace
