#include "app/background_start.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>

#include "foundation/lock_file.h"
#include "foundation/program_texts.h"
#include "foundation/testing/fake_logon_sessions.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/scratch_dir.h"

namespace {

class TNoJobs : public IRunJobs {
 public:
  void SetCommandValues(const TJobCommandValues&) override {}
  void SetBuAction(int) override {}
  void SetSimulated(bool) override {}
  TBuResult DoBackupJob(int, TInteraction, TThreadPriority, const QString& path) override {
    runs << path;
    return TBuResult::brOK;
  }
  TBuStatus BuStatus() const override { return TBuStatus::bsOK; }
  void SetBuStatus(TBuStatus) override {}
  TBuResult StartRestoreJob(const QString&, int, int, TInteraction) override {
    return TBuResult::brOK;
  }
  TBuResult StartVerifyJob(const QString&, int, int, int, TInteraction) override {
    return TBuResult::brOK;
  }
  TBuResult StartCleanupJob(const QString&, int, int, TInteraction) override {
    return TBuResult::brOK;
  }
  QStringList runs;
};

class TQuietRecorder : public TQuietSystemActions {
 public:
  void WriteEvent(int, quint32 id, const QStringList&) override { events << id; }
  void WriteLine(const QString& text) override { lines << text; }
  bool Confirm(const QString& text) override {
    questions << text;
    return false;  // the quiet answer
  }
  QList<quint32> events;
  QStringList lines, questions;
};

class BackgroundStartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    state.SettingsFolder = dir.path() + "/";
    state.EventSourceRegistered = true;
    settings.IniName = dir.path() + "/Korvane.ini";
    for (int i = 0; i < 16; ++i) settings.AutoTasks.emplace_back(QString(), settings.Clock);
    start.Wait = [this](int s) { waited << s; };
  }
  TScratchDir dir;
  TProgramState state;
  TGlobalSettings settings{state};
  TCommandLine cmd;
  TNoJobs jobs;
  TQuietRecorder system;
  TTaskRuns runs{state, settings, jobs, system};
  TFakeLogonSessions noSession;
  TResidentDuties duties{state, settings, jobs, system, runs, noSession};
  TBackgroundStart start{cmd, state, settings, system, runs, duties};
  QList<int> waited;
};

TEST_F(BackgroundStartTest, DelayOfAtLeastASecondAndTheLastLogOffError) {
  state.ProgramSettings.StartSettings.StartupDelay = 0;
  state.ProgramSettings.StartSettings.FailNotification = true;
  settings.LastError = 205;
  EXPECT_FALSE(start.Run());
  EXPECT_EQ(waited, QList<int>{1});
  EXPECT_EQ(system.events, QList<quint32>{kEventAutoStart});
  EXPECT_EQ(
      system.lines,
      QStringList{"There were errors during backup on last logoff/shutdown:\nAutomatic backup 2: " +
                  BackupResultText(5)});
  EXPECT_EQ(settings.LastError, 0);
  TGlobalSettings reread(state);
  reread.DefTaskDir = dir.path() + "/tasks/";
  reread.LoadFromIni(settings.IniName);
  EXPECT_EQ(reread.LastError, 0);

  state.ProgramSettings.StartSettings.StartupDelay = 7;
  cmd.StayRun = true;
  EXPECT_TRUE(start.Run());
  EXPECT_EQ(waited, QList<int>({1, 7}));
}

TEST_F(BackgroundStartTest, InterruptedRunIsOfferedAndTheQuietAnswerRunsNothing) {
  // A lock file whose owner is gone, as a crash leaves it.
  ASSERT_TRUE(CreateLockFile(state.SettingsFolder, "/t/daily.buj"));
  QFile::copy(state.SettingsFolder + "Korvane.lock", dir.path() + "/left.lock");
  ReleaseLockFile();
  QFile::rename(dir.path() + "/left.lock", state.SettingsFolder + "Korvane.lock");
  EXPECT_FALSE(start.Run());
  ASSERT_EQ(system.questions.size(), 1);
  EXPECT_TRUE(
      system.questions[0].startsWith("Due to a system error, the following backup could not be "
                                     "completed:\n/t/daily.buj\nStart time: "))
      << system.questions[0].toStdString();
  EXPECT_TRUE(jobs.runs.isEmpty());
  EXPECT_FALSE(QFile::exists(state.SettingsFolder + "Korvane.lock"));
}

// Quit from the icon's menu while the start-up runs go on: the start does not wait
// afterwards (here for a descriptor that never turns readable).
// The session ends during the hour's start delay: the delay ends there, and nothing
// after it (the start's event, its checks, the tasks due at log-on) happens.
TEST_F(BackgroundStartTest, AnEndAskedForDuringTheDelayEndsItAndRunsNothing) {
  state.ProgramSettings.StartSettings.StartupDelay = 3600;
  TBackgroundStart waiting{cmd, state, settings, system, runs, duties};
  int stop[2];
  ASSERT_EQ(pipe(stop), 0);
  ASSERT_EQ(write(stop[1], "x", 1), 1);
  EXPECT_FALSE(waiting.Run(stop[0]));
  EXPECT_TRUE(system.events.isEmpty());
  EXPECT_TRUE(system.lines.isEmpty());
  close(stop[0]);
  close(stop[1]);
}

TEST_F(BackgroundStartTest, AnEndAskedForBeforeTheWaitEndsTheStart) {
  int never[2];
  ASSERT_EQ(::pipe(never), 0);
  duties.EndProgram();
  start.Stay(never[0]);
  ::close(never[0]);
  ::close(never[1]);
}

// The desktop's side of the start, recorded in one time line with the waits: its
// balloons and its update check, which is busy for a number of looks and then shows
// its windows for a number more.
class TRecordingBackgroundUi final : public IBackgroundUi {
 public:
  explicit TRecordingBackgroundUi(QStringList& timeline) : m_timeline(timeline) {}
  void ShowBalloon(const QString& text) override { m_timeline << "balloon " + text; }
  void AutoCheckForUpdate() override { m_timeline << "update check"; }
  bool IsUpdating() const override {
    if (busyLooks <= 0) return busyLooks < 0;
    --busyLooks;
    return true;
  }
  void StopUpdateCheck() override {
    m_timeline << "update stopped";
    busyLooks = 0;
  }
  bool UpdateWindowsVisible() const override { return windowLooks-- > 0; }
  void ShowMainWindow() override { m_timeline << "main window"; }
  mutable int busyLooks = 0;  // negative: busy for ever
  mutable int windowLooks = 0;

 private:
  QStringList& m_timeline;
};

TEST_F(BackgroundStartTest, ADesktopSeesBalloonsAndTheUpdateCheckRunsUnlessForbidden) {
  QStringList timeline;
  TRecordingBackgroundUi ui(timeline);
  TBackgroundStart desk{cmd, state, settings, system, runs, duties, &ui};
  desk.Wait = [&](int s) { timeline << QStringLiteral("wait %1 s").arg(s); };
  int shortWaits = 0;
  desk.WaitMs = [&](int ms) {
    EXPECT_EQ(ms, 100);
    ++shortWaits;
  };
  state.ProgramSettings.StartSettings.StartupDelay = 3;
  const QString checking = "balloon is checking for pending backups!";
  struct Case {
    bool stay, updates;
    int busyLooks, windowLooks;
    QStringList tail;  // after the first balloon
    int shortWaits;
  } const cases[] = {
      // Staying: the check begins and the start goes on without waiting for it.
      {true,
       true,
       -1,
       0,
       {"wait 2 s", "balloon will remain active to perform scheduled backups!", "update check"},
       0},
      // Ending: the check's answer and its windows are waited for, then 5 s more.
      {false,
       true,
       3,
       2,
       {"wait 2 s", "balloon is closed because there are no more pending backups this day!",
        "update check", "wait 5 s"},
       5},
      // A check that does not answer within 100 looks is stopped.
      {false,
       true,
       -1,
       0,
       {"wait 2 s", "balloon is closed because there are no more pending backups this day!",
        "update check", "update stopped", "wait 5 s"},
       100},
      // "-noupdate": no check.
      {false,
       false,
       0,
       0,
       {"wait 2 s", "balloon is closed because there are no more pending backups this day!",
        "wait 5 s"},
       0},
  };
  for (const Case& c : cases) {
    timeline.clear();
    shortWaits = 0;
    cmd.StayRun = c.stay;
    cmd.UpdateCheck = c.updates;
    ui.busyLooks = c.busyLooks;
    ui.windowLooks = c.windowLooks;
    EXPECT_EQ(desk.Run(), c.stay);
    EXPECT_EQ(timeline, QStringList({"wait 3 s", checking}) + c.tail);
    EXPECT_EQ(shortWaits, c.shortWaits);
  }
  // Without a desktop: no balloons, no check, no waits after the runs.
  cmd.StayRun = false;
  EXPECT_FALSE(start.Run());
  EXPECT_EQ(waited, QList<int>{3});

  // A second start's request to show the main window shows it on a desktop; without
  // one it is only logged.
  timeline.clear();
  desk.ReceiveHandOver(THandOver{});
  EXPECT_EQ(timeline, QStringList{"main window"});
  EXPECT_TRUE(system.lines.isEmpty());
  start.ReceiveHandOver(THandOver{});
  EXPECT_EQ(system.lines, QStringList{"A second start asked to show the main window."});
}

}  // namespace
