#include "app/background_start.h"

#include <gtest/gtest.h>

#include <QDir>

#include "foundation/lock_file.h"
#include "foundation/program_texts.h"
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
  TBuResult StartRestoreJob(const QString&, int, int, TInteraction) override { return TBuResult::brOK; }
  TBuResult StartVerifyJob(const QString&, int, int, int, TInteraction) override { return TBuResult::brOK; }
  TBuResult StartCleanupJob(const QString&, int, int, TInteraction) override { return TBuResult::brOK; }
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
  TBackgroundStart start{cmd, state, settings, jobs, system, runs};
  QList<int> waited;
};

TEST_F(BackgroundStartTest, DelayOfAtLeastASecondAndTheLastLogOffError) {
  state.ProgramSettings.StartSettings.StartupDelay = 0;
  state.ProgramSettings.StartSettings.FailNotification = true;
  settings.LastError = 205;
  EXPECT_FALSE(start.Run());
  EXPECT_EQ(waited, QList<int>{1});
  EXPECT_EQ(system.events, QList<quint32>{kEventAutoStart});
  EXPECT_EQ(system.lines, QStringList{"There were errors during backup on last logoff/shutdown:\nAutomatic backup 2: " +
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
  EXPECT_TRUE(system.questions[0].startsWith(
      "Due to a system error, the following backup could not be completed:\n/t/daily.buj\nStart time: "))
      << system.questions[0].toStdString();
  EXPECT_TRUE(jobs.runs.isEmpty());
  EXPECT_FALSE(QFile::exists(state.SettingsFolder + "Korvane.lock"));
}

}  // namespace
