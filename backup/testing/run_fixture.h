#pragma once
// Test fixture for the parts of a backup run: a scratch folder with a private
// archive-attribute store, a run whose window records what it was shown and answers
// questions as told, the run's log opened in the scratch folder, and a tick clock that
// only moves when the run sleeps.
#include <QStringList>
#include <functional>
#include <vector>

#include "backup/backup_run.h"
#include "platform/file_attributes.h"
#include "runkit/testing/run_log_fixture.h"

// The quiet window with a record of its lines and bars, questions answered as set.
class TRecordingRunUi final : public TQuietRunUi {
 public:
  void ProcessMessages() override {
    ++rounds;
    if (onMessages) onMessages();
    TQuietRunUi::ProcessMessages();
  }
  void Sleep(int milliseconds) override {
    slept += milliseconds;
    ProcessMessages();
  }
  void WriteStatus(int index, const QString& text) override {
    status << QString::number(index) + ':' + text;
  }
  // Every line is shown at once, the counts a run writes for each file as well; or,
  // with holdStatusTexts, those counts are kept unmade in heldStatus.
  void WriteStatusWhenShown(int index, const TStatusText& text) override {
    if (holdStatusTexts)
      heldStatus.push_back(text);
    else
      WriteStatus(index, text());
  }
  void SetStepProgress(int percent) override { stepProgress << percent; }
  void SetTempTotalProgress(int percent) override { tempTotal << percent; }
  void SetSpeed(const QString& text) override { speed << text; }
  void SetElapsedTime(TDateTime days) override { elapsed << days; }
  void SetAction(TFileAction action) override { actions << action; }
  bool Confirm(const QString& text) override {
    questions << text;
    return confirmAnswer;
  }
  bool ConfirmMsg(const QString& text) override {
    questions << text;
    return confirmAnswer;
  }
  bool CanAsk() const override { return canAsk; }
  // Asked for a folder: the title is recorded, and folderAnswer given when it is set.
  bool QueryFolder(const QString& title, QString& folder) override {
    questions << title;
    if (folderAnswer.isEmpty()) return false;
    folder = folderAnswer;
    return true;
  }

  std::function<void()> onMessages;  // run on every round of the event loop
  bool confirmAnswer = false;
  bool canAsk = false;  // a person could answer
  QString folderAnswer;
  int rounds = 0;
  int slept = 0;
  QStringList status, speed, questions;
  bool holdStatusTexts = false;
  std::vector<TStatusText> heldStatus;
  QList<int> stepProgress, tempTotal;
  QList<TDateTime> elapsed;
  QList<TFileAction> actions;
};

// A tick count that moves only when the run sleeps.
class TManualTicks final : public IRunTicks {
 public:
  std::uint32_t TickCount() override { return now; }
  void SleepMs(int milliseconds) override {
    now += static_cast<std::uint32_t>(milliseconds);
    slept += milliseconds;
  }
  std::uint32_t now = 1000;
  int slept = 0;
};

class RunFixture : public FileFixture {
 protected:
  void SetUp() override {
    FileFixture::SetUp();
    m_state.TempFolder = m_logDir.path() + "/";
    m_state.DefaultTempFolder = m_state.TempFolder;
    m_state.ProgramSettings.CopySettings.BufferSize = 0x10000;
    TRunServices services;
    services.state = &m_state;
    services.ui = &ui;
    services.logHost = &m_logHost;
    services.clock = [this] { return now; };
    services.disk = m_disk;
    run = std::make_unique<TBackupRun>(std::move(services));
    run->SetTicksForTests(ticks);
  }
  void OpenLog(int mode = 3) {
    m_logPath = m_logDir.path() + "/run.log";
    ASSERT_EQ(run->Log().OpenLogFile(mode, m_logPath, false), 0);
  }
  QStringList LogLines() { return ReadLogLines(run->Log(), m_logPath); }
  // A backup of the entry's folder /src into dest, with counters of its own.
  TRunCounters BackupEntry(TExtensionList& list, const QByteArray& dest = "/dst") {
    TRunCounters c;
    bool inSelected = false;
    run->SetCurrentDestFolder(Path(dest));
    run->BackupDirEntry({.Source = Path("/src"),
                         .Dest = Path(dest),
                         .List = list,
                         .Counters = c,
                         .InSelected = inSelected,
                         .DirAttr = kFileAttributeDirectory});
    return c;
  }
  QString LogText() { return LogLines().join(u'\n'); }

  TScratchDir m_logDir;
  TProgramState m_state;
  TQuietTaskLogHost m_logHost{m_logDir.path() + "/", true};
  TRecordingRunUi ui;
  TManualTicks ticks;
  QDateTime now{QDate(2026, 5, 17), QTime(10, 0)};
  std::unique_ptr<TBackupRun> run;
  QString m_logPath;
  // The run's disk; a fixture that sets it before SetUp puts a fake disk under the run.
  IFileSystem* m_disk = nullptr;
};
