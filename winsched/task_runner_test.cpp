/*
 * Checks the start rules by direct calls with made-up definitions, and the runner as a real
 * program started on a scratch store. The program tests register a task through the store, start
 * the runner as a child process, and judge it by what a stub script wrote and by the state that
 * the store reads back afterwards. Environment variables steer the child: whether a timer started
 * it, where the power supplies are, and which file the stub waits for. They must therefore be set
 * before the child starts. Tests with two runners use the stub's list of starts to know when the
 * first one's action is under way.
 */
#include "winsched/task_runner.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "foundation/date_format.h"
#include "platform/child_process.h"
#include "platform/testing/fake_logind.h"
#include "platform/testing/peer_tool.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/scoped_env.h"
#include "platform/testing/scratch_dir.h"
#include "winsched/iso_texts.h"
#include "winsched/task_xml.h"
#include "winsched/testing/fake_password_checker.h"
#include "winsched/testing/systemctl_stand_in.h"

namespace {

// Goes through the store's own date number before it becomes text, so a trigger's boundary has the
// form that the definition's reader expects.
QString Iso(const QDateTime& at) {
  return DateTimeToIsoText(ToDateTime(at.date(), at.time()), false);
}

// The types used here are 0 for an event (the wake-up), 2 for daily, 3 for weekly and 9 for a
// log-on. An invalid start leaves the boundary empty, which means that the trigger is active
// without a start date.
std::shared_ptr<TTriggerData> Trigger(int type, const QDateTime& start) {
  auto t = std::make_shared<TTriggerData>();
  t->type = type;
  t->startBoundary = start.isValid() ? Iso(start) : QString();
  return t;
}

TEST(TaskRunnerRules, StartIsDue) {
  // The 40 seconds past 8:30 matter: a run at 8:30 is still within the minute's tolerance, while
  // one at 8:29 is 100 seconds old and is not.
  const QDateTime now(QDate(2024, 3, 6), QTime(8, 30, 40));  // a Wednesday
  TDefinitionData daily;
  daily.triggers << Trigger(2, QDateTime(QDate(2024, 3, 1), QTime(8, 30)));
  TDefinitionData late = daily;
  // The copy shares its trigger objects with daily, so the list is replaced here. Changing
  // triggers[0] in place would move daily's start as well.
  late.triggers = {Trigger(2, QDateTime(QDate(2024, 3, 1), QTime(8, 29)))};
  TDefinitionData delayed;
  delayed.triggers << Trigger(2, QDateTime(QDate(2024, 3, 1), QTime(8, 20)));
  // The run at 8:20 may be put off until 8:35, and the extra minute extends that to 8:36, so
  // 8:30:40 is still due although the run time is more than ten minutes past.
  delayed.triggers[0]->randomDelay = QStringLiteral("PT15M");
  TDefinitionData monday;
  monday.triggers << Trigger(3, QDateTime(QDate(2024, 3, 1), QTime(8, 30)));
  // Days are bits that begin with Sunday as 1, so 2 is Monday. The last such run before now was on
  // 4 March at 8:30.
  monday.triggers[0]->daysOfWeek = 2;
  TDefinitionData mondayMissed = monday;
  // New settings instead of a change to the existing ones, because the copied definition points to
  // the same settings object as monday, which must keep refusing the missed run.
  mondayMissed.settings = std::make_shared<TSettingsData>();
  mondayMissed.settings->startWhenAvailable = true;
  TDefinitionData logon;
  logon.triggers << Trigger(9, QDateTime());
  TDefinitionData futureLogon;
  futureLogon.triggers << Trigger(9, now.addDays(1));
  TDefinitionData wake;
  wake.triggers << Trigger(0, QDateTime());
  TDefinitionData disabled = daily;
  disabled.settings = std::make_shared<TSettingsData>();
  disabled.settings->enabled = false;
  TDefinitionData noDemand;
  noDemand.settings->allowDemandStart = false;

  TTaskState never;
  // Five seconds after Monday's run time, so that run counts as done and nothing is left to catch
  // up. A state with no last run, as in never, makes the same trigger due.
  TTaskState ranMonday{ToDateTime(QDate(2024, 3, 4), QTime(8, 30, 5)), 0, 0};
  using K = TStartKind;
  // The rows hold references, so the definitions and states above must stay alive and unchanged
  // until the loop has ended.
  const struct {
    const char* what;
    const TDefinitionData& def;
    const TTaskState& state;
    K kind;
    bool due;
  } cases[] = {
      {"daily now", daily, never, K::kTimer, true},
      {"daily 100 s ago", late, never, K::kTimer, false},
      {"random delay", delayed, never, K::kTimer, true},
      {"not this weekday", monday, never, K::kTimer, false},
      {"missed, never ran", mondayMissed, never, K::kTimer, true},
      {"missed, ran since", mondayMissed, ranMonday, K::kTimer, false},
      {"log-on", logon, never, K::kStartup, true},
      {"log-on not yet active", futureLogon, never, K::kStartup, false},
      {"log-on by a timer", logon, never, K::kTimer, false},
      {"wake-up", wake, never, K::kWake, true},
      {"daily on wake-up", daily, never, K::kWake, false},
      {"disabled", disabled, never, K::kTimer, false},
      {"disabled by hand", disabled, never, K::kDemand, false},
      {"by hand", daily, never, K::kDemand, true},
      {"by hand refused", noDemand, never, K::kDemand, false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsStartDue(c.def, c.state, now, c.kind), c.due) << c.what;
}

TEST(TaskRunnerRules, PowerAndNetwork) {
  TScratchDir dir;
  // Creates the folders above the file first: section with 0 and -2 drops the last part, so
  // power/BAT0/type gives power/BAT0. The newline is added because files in /sys end with one, and
  // the readers have to cope with it.
  const auto put = [&](const QString& file, const QByteArray& text) {
    QDir().mkpath(dir.path() + u'/' + file.section(u'/', 0, -2));
    QFile f(dir.path() + u'/' + file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text + '\n');
  };
  // The power folder does not exist yet, which stands for a desktop without supplies.
  EXPECT_FALSE(RunsOnBattery(dir.path() + QStringLiteral("/power")));
  put(QStringLiteral("power/BAT0/type"), "Battery");
  put(QStringLiteral("power/BAT0/status"), "Discharging");
  EXPECT_TRUE(RunsOnBattery(dir.path() + QStringLiteral("/power")));
  // The battery still says that it is discharging; the mains supply that is online outweighs it.
  put(QStringLiteral("power/AC/type"), "Mains");
  put(QStringLiteral("power/AC/online"), "1");
  EXPECT_FALSE(RunsOnBattery(dir.path() + QStringLiteral("/power")));

  // Linux reports the loopback as unknown rather than up. With eth0 down there is no usable
  // interface until wlan0 is added.
  put(QStringLiteral("net/lo/operstate"), "unknown");
  put(QStringLiteral("net/eth0/operstate"), "down");
  EXPECT_FALSE(NetworkAvailable(dir.path() + QStringLiteral("/net")));
  put(QStringLiteral("net/wlan0/operstate"), "up");
  EXPECT_TRUE(NetworkAvailable(dir.path() + QStringLiteral("/net")));
}

// The runner program started as the timer's service starts it.
class TaskRunnerProgram : public ::testing::Test {
 protected:
  // The power folder is a scratch one that starts empty, so the battery of the computer running
  // the tests cannot decide a result. The timer variable is the one systemd sets for a service
  // started by a timer; with it the runner applies the timer's rules.
  TaskRunnerProgram()
      : m_power("KORVANE_POWER_SUPPLY_DIR", (m_root.path() + QStringLiteral("/power")).toUtf8()),
        m_timer("TRIGGER_TIMER_REALTIME_USEC", "1"),
        store({m_root.path() + QStringLiteral("/store"), m_root.path() + QStringLiteral("/units"),
               QStringLiteral("/bin/true")},
              checker) {
    QDir().mkpath(m_root.path() + QStringLiteral("/power"));
    // The space in the name is deliberate: it makes each program test depend on the quotes that
    // DueTask puts around the path.
    stub = m_root.path() + QStringLiteral("/stub action");
    QFile script(stub);
    script.open(QIODevice::WriteOnly);
    // Writes its arguments, one a line, to the file named first; waits for the file
    // named second to exist when there is one; ends with exit code 3.
    script.write(
        "#!/bin/sh\n"
        "out=$1; shift\n"
        "echo started >> \"$out.starts\"\n"
        "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$out\"\n"
        "if [ -n \"$WAIT_FOR\" ]; then while [ ! -e \"$WAIT_FOR\" ]; do sleep 0.05; done; fi\n"
        "exit 3\n");
    // Closing writes out the buffered text, so the script is complete before a runner starts it.
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }

  // A task due now (daily, started 20 seconds ago) that runs the stub.
  TDefinitionData DueTask(const QString& arguments) {
    // A first run 20 seconds ago leaves about 40 seconds of the minute's tolerance for the runner
    // to start. A run that has already been made does not use up the due time, so one test can
    // start the same task several times. Settings stay at their defaults unless a test changes
    // them.
    TDefinitionData def;
    def.triggers << Trigger(2, QDateTime::currentDateTime().addSecs(-20));
    auto action = std::make_shared<TActionData>();
    action->path = u'"' + stub + u'"';
    action->arguments = arguments;
    def.actions << action;
    return def;
  }
  // The definition is turned into XML here, so later changes to def reach the runner only after
  // another call, which overwrites the task of the same name. With a token log-on and no user the
  // store has no password to check.
  void Register(const QString& name, const TDefinitionData& def) {
    store.RegisterTask(QStringLiteral("\\"), name, DefinitionToXml(def), TLogonType::ltToken, {},
                       {});
  }
  // Blocks until the runner has ended. The exit code in the result is the runner's own; the
  // action's exit code has to be read from the store's state.
  TToolResult Runner(const QString& name) {
    return RunTool(QStringLiteral(KVTASKRUN_EXE),
                   {QStringLiteral("--store"), m_root.path() + QStringLiteral("/store"),
                    QStringLiteral("--task"), name});
  }
  // A missing file gives an empty list, which lets the waiting loops poll a file that the stub has
  // not written yet. The empty part after the last newline is dropped.
  QStringList Lines(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
  }
  QString Out() const { return m_root.path() + QStringLiteral("/out"); }

  // Members are built in this order: the variables below take their paths from m_root, and store
  // is given checker, so both have to come before their users.
  TScratchDir m_root;
  TScopedEnv m_power;
  TScopedEnv m_timer;
  TSystemCtlStandIn systemctl;
  TFakePasswordChecker checker;
  TTaskStore store;
  QString stub;
};

TEST_F(TaskRunnerProgram, ArgumentsReachTheActionUnchanged) {
  // A shell would split this name at the space and the semicolon and run the command in the
  // brackets, leaving a file named pwned. The test looks for that file in both the current and the
  // scratch folder.
  const QString odd = m_root.path() + QStringLiteral("/my tasks/a;b$(touch pwned).buj");
  TDefinitionData def =
      DueTask(u'"' + Out() + QStringLiteral("\" \"") + odd + QStringLiteral("\" -force"));
  // An action that is no program is not run, even when it names one.
  auto message = std::make_shared<TActionData>(*def.actions[0]);
  // The message is a copy, so its new type and arguments leave the program action alone. It names
  // the same stub with another output file, which would betray it if it were run.
  message->type = 7;
  message->arguments = u'"' + Out() + QStringLiteral("-message\"");
  def.actions.prepend(message);
  Register(QStringLiteral("Daily Copy"), def);
  const TToolResult r = Runner(QStringLiteral("Daily Copy"));
  ASSERT_TRUE(r.ok()) << r.err.constData();
  // The stub takes its first argument as the output file and shifts it away, so just the two after
  // it are listed.
  EXPECT_EQ(Lines(Out()), QStringList({odd, "-force"}));
  EXPECT_FALSE(QFile::exists(Out() + QStringLiteral("-message")));
  EXPECT_FALSE(QFile::exists(QDir::currentPath() + QStringLiteral("/pwned")));
  EXPECT_FALSE(QFile::exists(m_root.path() + QStringLiteral("/pwned")));
  const TTaskState state = store.State(QStringLiteral("Daily Copy"));
  // The stub ends with 3, yet the runner itself ended with 0 above: an action's failure is
  // recorded, not passed on as the runner's failure.
  EXPECT_EQ(state.lastResult, 3);
  EXPECT_GT(state.lastRun, 1);
  EXPECT_EQ(store.Runtime(QStringLiteral("\\"), QStringLiteral("Daily Copy")).lastResult, 3);
}

TEST_F(TaskRunnerProgram, NotDueStartsNothing) {
  TDefinitionData def = DueTask(u'"' + Out() + u'"');
  // Weekly on another day of the week than today.
  def.triggers = {Trigger(3, QDateTime::currentDateTime().addDays(-14))};
  // Qt counts Monday as 1 to Sunday as 7, while the bits begin with Sunday, so today's bit is the
  // day modulo 7 and adding 2 picks the day after tomorrow. On a Wednesday (3+2)%7 is 5, giving 32
  // for Friday; on a Sunday (7+2)%7 is 2, giving 4 for Tuesday.
  def.triggers[0]->daysOfWeek = 1 << ((QDate::currentDate().dayOfWeek() + 2) % 7);
  Register(QStringLiteral("Weekly"), def);
  ASSERT_TRUE(Runner(QStringLiteral("Weekly")).ok());
  EXPECT_FALSE(QFile::exists(Out()));
  // A start that was not due must leave the last run at 0, or a missed run could later look as if
  // it had been made.
  EXPECT_EQ(store.State(QStringLiteral("Weekly")).lastRun, 0);
  // Started by hand it runs.
  TScopedEnv byHand = TScopedEnv::Unset("TRIGGER_TIMER_REALTIME_USEC");
  ASSERT_TRUE(Runner(QStringLiteral("Weekly")).ok());
  EXPECT_TRUE(QFile::exists(Out()));
}

TEST_F(TaskRunnerProgram, BatteryForbidsTheStart) {
  // A discharging battery and no mains supply, in the folder that the fixture's variable names.
  // The default settings forbid a start in this state.
  QDir().mkpath(m_root.path() + QStringLiteral("/power/BAT0"));
  QFile type(m_root.path() + QStringLiteral("/power/BAT0/type"));
  type.open(QIODevice::WriteOnly);
  type.write("Battery\n");
  type.close();
  QFile status(m_root.path() + QStringLiteral("/power/BAT0/status"));
  status.open(QIODevice::WriteOnly);
  status.write("Discharging\n");
  status.close();
  TDefinitionData def = DueTask(u'"' + Out() + u'"');
  Register(QStringLiteral("On Battery"), def);
  ASSERT_TRUE(Runner(QStringLiteral("On Battery")).ok());
  EXPECT_FALSE(QFile::exists(Out()));
  // The battery stays as it is; just the setting changes, so the second start shows that the
  // setting made the difference.
  def.settings->disallowStartIfOnBatteries = false;
  Register(QStringLiteral("On Battery"), def);
  ASSERT_TRUE(Runner(QStringLiteral("On Battery")).ok());
  EXPECT_TRUE(QFile::exists(Out()));
}

TEST_F(TaskRunnerProgram, TimeLimitEndsTheAction) {
  TDefinitionData def = DueTask(u'"' + Out() + u'"');
  // One second as an ISO duration. The runner still ends with 0, and the result of the time limit
  // takes the place of the stub's 3.
  def.settings->executionTimeLimit = QStringLiteral("PT1S");
  Register(QStringLiteral("Limited"), def);
  // The action would wait for a file that never comes.
  TScopedEnv wait("WAIT_FOR", (m_root.path() + QStringLiteral("/never")).toUtf8());
  ASSERT_TRUE(Runner(QStringLiteral("Limited")).ok());
  EXPECT_EQ(store.State(QStringLiteral("Limited")).lastResult, kResultTerminated);
}

TEST_F(TaskRunnerProgram, SecondRunnerObeysTheInstancesPolicy) {
  TDefinitionData def = DueTask(u'"' + Out() + u'"');
  def.settings->multipleInstances = 2;  // ignore a new start
  Register(QStringLiteral("Single"), def);
  const QString release = m_root.path() + QStringLiteral("/release");
  // Both runners inherit this variable, so a stub that is started stays running until the release
  // file exists.
  TScopedEnv wait("WAIT_FOR", release.toUtf8());
  TChildSpec spec;
  spec.program = QByteArray(KVTASKRUN_EXE);
  spec.args = {"--store", (m_root.path() + QStringLiteral("/store")).toUtf8(), "--task", "Single"};
  spec.output = TChildOutput::kInherit;
  TStartStep step{};
  int error = 0;
  auto first = TChildProcess::Start(spec, step, error);
  // Started directly rather than through Runner, which would block until the first run was over.
  ASSERT_NE(first, nullptr);
  // The first runner's action has started once its mark is there.
  while (Lines(Out() + QStringLiteral(".starts")).isEmpty() && !first->waitFor(50)) {
  }
  // State 4 is running: the store sees the task's lock held by the first runner.
  EXPECT_EQ(store.Runtime(QStringLiteral("\\"), QStringLiteral("Single")).state, 4);
  ASSERT_TRUE(Runner(QStringLiteral("Single")).ok());
  // Creating the file, even empty, ends the stub's loop; the temporary object closes it at once.
  QFile(release).open(QIODevice::WriteOnly);
  ASSERT_TRUE(first->waitFor(60000));
  // One mark after both runners have ended shows that the second gave way without starting the
  // stub. State 3 below is ready, since the lock has been released.
  EXPECT_EQ(Lines(Out() + QStringLiteral(".starts")).size(), 1);
  EXPECT_EQ(store.Runtime(QStringLiteral("\\"), QStringLiteral("Single")).state, 3);

  // Started in parallel, both run.
  def.settings->multipleInstances = 0;
  Register(QStringLiteral("Single"), def);
  // Without this the new first run would find the old release file and end at once.
  QFile::remove(release);
  first = TChildProcess::Start(spec, step, error);
  ASSERT_NE(first, nullptr);
  // The marks are appended and one is left from the first half, so the new run has started when
  // there are two. Runner adds the third.
  while (Lines(Out() + QStringLiteral(".starts")).size() < 2 && !first->waitFor(50)) {
  }
  // Has to exist before Runner is called, because that call waits for its own stub, which looks
  // for the same file.
  QFile(release).open(QIODevice::WriteOnly);
  ASSERT_TRUE(Runner(QStringLiteral("Single")).ok());
  ASSERT_TRUE(first->waitFor(60000));
  EXPECT_EQ(Lines(Out() + QStringLiteral(".starts")).size(), 3);
}

// A new start that ends the running one: the first run's action is ended with it,
// and the second run's action runs to its end.
TEST_F(TaskRunnerProgram, NewStartStopsTheRunningOne) {
  TDefinitionData def = DueTask(u'"' + Out() + u'"');
  def.settings->multipleInstances = 3;
  Register(QStringLiteral("Restart"), def);
  TChildSpec spec;
  spec.program = QByteArray(KVTASKRUN_EXE);
  spec.args = {"--store", (m_root.path() + QStringLiteral("/store")).toUtf8(), "--task", "Restart"};
  spec.output = TChildOutput::kInherit;
  TStartStep step{};
  int error = 0;
  std::unique_ptr<TChildProcess> first;
  {
    // The variable is set just while the first runner starts. Its stub waits for a file that never
    // comes, whereas the second runner starts without the variable and its stub ends by itself.
    TScopedEnv wait("WAIT_FOR", (m_root.path() + QStringLiteral("/never")).toUtf8());
    first = TChildProcess::Start(spec, step, error);
  }
  ASSERT_NE(first, nullptr);
  while (Lines(Out() + QStringLiteral(".starts")).isEmpty() && !first->waitFor(50)) {
  }
  ASSERT_TRUE(Runner(QStringLiteral("Restart")).ok());
  ASSERT_TRUE(first->waitFor(60000));
  // The first runner was ended from outside instead of returning an exit code. The last result
  // must then be the second run's 3, not a trace of the run that was cut off.
  EXPECT_FALSE(first->exitedNormally());
  EXPECT_EQ(Lines(Out() + QStringLiteral(".starts")).size(), 2);
  EXPECT_EQ(store.State(QStringLiteral("Restart")).lastResult, 3);
}

// A new start that waits: it runs once the first one has ended.
TEST_F(TaskRunnerProgram, NewStartWaitsInTheQueue) {
  TDefinitionData def = DueTask(u'"' + Out() + u'"');
  def.settings->multipleInstances = 1;
  Register(QStringLiteral("Queue"), def);
  const QString release = m_root.path() + QStringLiteral("/release");
  TScopedEnv wait("WAIT_FOR", release.toUtf8());
  TChildSpec spec;
  spec.program = QByteArray(KVTASKRUN_EXE);
  spec.args = {"--store", (m_root.path() + QStringLiteral("/store")).toUtf8(), "--task", "Queue"};
  spec.output = TChildOutput::kInherit;
  TStartStep step{};
  int error = 0;
  auto first = TChildProcess::Start(spec, step, error);
  ASSERT_NE(first, nullptr);
  while (Lines(Out() + QStringLiteral(".starts")).isEmpty() && !first->waitFor(50)) {
  }
  auto second = TChildProcess::Start(spec, step, error);
  ASSERT_NE(second, nullptr);
  // The second waits while the first holds the task.
  EXPECT_FALSE(second->waitFor(500));
  EXPECT_EQ(Lines(Out() + QStringLiteral(".starts")).size(), 1);
  // The file stays in place, so the queued run's stub finds it and does not wait again.
  QFile(release).open(QIODevice::WriteOnly);
  ASSERT_TRUE(first->waitFor(60000));
  ASSERT_TRUE(second->waitFor(60000));
  EXPECT_EQ(Lines(Out() + QStringLiteral(".starts")).size(), 2);
}

TEST_F(TaskRunnerProgram, RefusedNamesAndCorruptDefinitions) {
  EXPECT_EQ(Runner(QStringLiteral("../x")).exitCode, 2);
  // No task has been registered in this test, so the store's folder has to be made by hand.
  QDir().mkpath(m_root.path() + QStringLiteral("/store"));
  QFile bad(m_root.path() + QStringLiteral("/store/Bad.xml"));
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write("<Task>");
  bad.close();
  EXPECT_EQ(Runner(QStringLiteral("Bad")).exitCode, 1);
  // The runner must leave a definition that it cannot read as it found it.
  ASSERT_TRUE(bad.open(QIODevice::ReadOnly));
  EXPECT_EQ(bad.readAll(), QByteArray("<Task>"));
}

}  // namespace

namespace {

// The watch hears logind's wake-up on a private bus and starts the tasks with
// wake-up triggers after their delay; other tasks stay.
TEST_F(TaskRunnerProgram, WakeUpStartsWakeTasks) {
  TFakeLogind logind;
  ASSERT_TRUE(logind.isReady());
  TDefinitionData wake = DueTask(u'"' + Out() + QStringLiteral("\" woke"));
  auto trigger = std::make_shared<TTriggerData>();
  trigger->type = 0;
  // A delay of one second keeps the test short while still going through the delayed start.
  trigger->delay = QStringLiteral("PT1S");
  trigger->subscription = QStringLiteral(
      "<QueryList><Query Id=\"0\" Path=\"System\"><Select Path=\"System\">"
      "*[System[Provider[@Name='Microsoft-Windows-Kernel-Power']]]</Select></Query></QueryList>");
  wake.triggers = {trigger};
  Register(QStringLiteral("On Wake"), wake);
  // This task is due by its daily trigger, so it staying unstarted shows that a wake-up selects
  // tasks by the kind of trigger.
  Register(QStringLiteral("Daily"), DueTask(u'"' + Out() + QStringLiteral("-daily\"")));
  EXPECT_TRUE(
      systemctl.Calls().contains(QStringLiteral("--user enable --now korvane-task-wake.service")));

  // Leads the child to the fake's private bus instead of the computer's system bus.
  TScopedEnv bus("DBUS_SYSTEM_BUS_ADDRESS", logind.address().toUtf8());
  TChildSpec spec;
  spec.program = QByteArray(KVTASKRUN_EXE);
  spec.args = {"--store", (m_root.path() + QStringLiteral("/store")).toUtf8(), "--watch-wake"};
  spec.output = TChildOutput::kCaptureStdout;
  TStartStep step{};
  int error = 0;
  auto watch = TChildProcess::Start(spec, step, error);
  ASSERT_NE(watch, nullptr);
  // The wake-up is a bus signal, which a listener that subscribes later does not get, so the test
  // waits until the watch says it is listening. The loop also ends if the watch does.
  while (!watch->output().contains("watching") && !watch->waitFor(50)) {
  }
  ASSERT_TRUE(watch->output().contains("watching")) << watch->output().constData();
  EXPECT_FALSE(QFile::exists(Out()));
  ASSERT_TRUE(logind.SuspendAndWake());
  // At most 1200 waits of 50 ms, about a minute. An early end of the watch stops the loop too.
  for (int i = 0; i < 1200 && !QFile::exists(Out()) && !watch->waitFor(50); ++i) {
  }
  // The watch goes on listening after a wake-up, so the test has to end it.
  watch->kill();
  EXPECT_EQ(Lines(Out()), QStringList({"woke"}));
  EXPECT_FALSE(QFile::exists(Out() + QStringLiteral("-daily")));
}

}  // namespace
