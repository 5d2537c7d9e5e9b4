#include "editor/editor_direct_start.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "editor/testing/editor_fixture.h"
#include "editor/testing/recording_editor_host.h"

namespace {

const TUiAnchor kStart{"StartBtn", TAnchorCorner::BottomLeft};
constexpr TDateTime kRunTime = 46000.5;

// The program's runs as the editor reaches them. A run that is not simulated leaves
// its results in the file it ran, as the backup run does: a folder count and the
// raised run number.
class TRecordingRuns final : public IEditorRunHost {
 public:
  explicit TRecordingRuns(ITaskServices& services) : m_services(services) {}
  bool UsedByAlternatingSchedule(const QString& path) override { return path == alternating; }
  TBuResult RunTaskFile(const QString& file, const QString& zip, bool simulate, int) override {
    TBackupTask ran(45000);
    EXPECT_TRUE(TTaskFile(ran, m_services).LoadTask(file, true, TInteraction::iaNone))
        << file.toStdString();
    runs << QStringLiteral("%1 zip=%2 sim=%3 note=%4")
                .arg(QFileInfo(file).fileName(), zip)
                .arg(simulate)
                .arg(ran.TaskNote);
    files << file;
    folderModes << static_cast<int>(QFileInfo(QFileInfo(file).path()).permissions());
    if (!simulate && !ran.Dirs.empty()) {
      ran.Dirs.front()->ICount = 7;
      TTaskFile(ran, m_services).UpdateTaskFile(file, kRunTime);
    }
    return result;
  }
  void PerformAction(TBuResult action) override { actions << static_cast<int>(action); }

  QString alternating;
  TBuResult result = TBuResult::brOK;
  QStringList runs, files;
  QList<int> folderModes;  // the permissions of the run file's folder while it ran
  QList<int> actions;

 private:
  ITaskServices& m_services;
};

class EditorDirectStartTest : public TEditorFixture {
 protected:
  EditorDirectStartTest() {
    QDir().mkpath(dir.filePath("dest"));
    task.Destination = dir.filePath("dest");
    AddSources(task, 1);
  }

  // The task saved under daily.buj and shown unchanged.
  QString SavedTask() {
    const QString file = dir.filePath("daily.buj");
    EXPECT_TRUE(TTaskFile(task, services).SaveTask(file));
    session.ActTaskName = task.ActTaskName = file;
    session.SetEditStatus(TEditStatus::esSaved);
    return file;
  }

  void ReadBack(const QString& file, TBackupTask& back) {
    EXPECT_TRUE(TTaskFile(back, services).LoadTask(file, true, TInteraction::iaNone));
  }

  TBuResult Start(bool doBackup) {
    return TEditorDirectStart(
               session, flows, runs, [this] { ++refreshed; }, [this] { ++reloaded; })
        .Start(doBackup);
  }

  TRecordingEditorHost host{dir.filePath("tasks") + "/"};
  TTaskFileFlows flows{session, host};
  TRecordingRuns runs{services};
  int refreshed = 0;
  int reloaded = 0;  // the open log viewer read anew
};

TEST_F(EditorDirectStartTest, SavedTaskRunsItsFileAndTheEditorTakesTheResults) {
  task.TaskNote = "saved";
  const QString file = SavedTask();
  const int count = task.BackupCount;
  EXPECT_EQ(Start(true), TBuResult::brOK);
  EXPECT_EQ(runs.runs, QStringList{"daily.buj zip= sim=0 note=saved"});
  EXPECT_EQ(task.BackupCount, count + 1);
  EXPECT_EQ(task.LastBackupTime, kRunTime);
  EXPECT_EQ(task.Dirs.front()->ICount, 7);
  EXPECT_EQ(session.EditStatus(), TEditStatus::esSaved);
  EXPECT_GT(refreshed, 0);
  EXPECT_EQ(reloaded, 1);

  // Simulated: the same file, nothing taken back.
  EXPECT_EQ(Start(false), TBuResult::brOK);
  EXPECT_EQ(runs.runs.last(), "daily.buj zip= sim=1 note=saved");
  EXPECT_EQ(task.BackupCount, count + 1);
}

TEST_F(EditorDirectStartTest, ChangedTaskRunsAPrivateCopyAndItsFileKeepsWhatWasSaved) {
  task.TaskNote = "saved";
  const QString file = SavedTask();
  const int count = task.BackupCount;
  task.TaskNote = "changed";
  session.SetEditStatus(TEditStatus::esChanged);
  EXPECT_EQ(Start(true), TBuResult::brOK);
  ASSERT_EQ(runs.runs, QStringList{"daily.buj zip= sim=0 note=changed"});
  EXPECT_NE(runs.files.front(), file);
  EXPECT_FALSE(QFileInfo::exists(runs.files.front())) << "the copy outlived its run";
  // Only the user could read the copy (it may hold the task's passwords).
  EXPECT_EQ(runs.folderModes.front() & 0x0077, 0);
  EXPECT_NE(runs.folderModes.front() & 0x0700, 0);
  // The own file took the run's results but not the unsaved change.
  TBackupTask back(45000);
  ReadBack(file, back);
  EXPECT_EQ(back.TaskNote, "saved");
  EXPECT_EQ(back.BackupCount, count + 1);
  EXPECT_EQ(back.Dirs.front()->ICount, 7);
  EXPECT_EQ(task.BackupCount, count + 1);
  EXPECT_EQ(session.EditStatus(), TEditStatus::esChanged);
}

TEST_F(EditorDirectStartTest, RefusalsAndCancelsRunNothing) {
  // A task that an alternating schedule runs.
  const QString file = SavedTask();
  runs.alternating = file;
  ui.Expect({"Message",
             "This backup task is in use as automatic task for alternating "
             "schedules!\r\nStarting manually is not allowed!",
             kStart});
  EXPECT_EQ(Start(true), TBuResult::brError);
  // A new task: Cancel at the save question.
  session.ActTaskName.clear();
  ui.Expect({"YesNoCancel", "Save new backup task?", kStart, true, {}, 2});
  EXPECT_EQ(Start(true), TBuResult::brError);
  // One zip archive without a name, the name dialog cancelled.
  runs.alternating.clear();
  task.DestMode = kFirstZipDestMode;
  task.ZipNameText.clear();
  session.SetEditStatus(TEditStatus::esSaved);
  session.ActTaskName = file;
  ui.Expect({"EditText", "Backup to zip archive|Filename:|", kStart, false});
  EXPECT_EQ(Start(true), TBuResult::brError);
  EXPECT_TRUE(runs.runs.isEmpty()) << runs.runs.join('\n').toStdString();
  EXPECT_EQ(reloaded, 0);
}

TEST_F(EditorDirectStartTest, NewTaskNotSavedRunsAsShownAndTheAfterRunActionFollows) {
  task.TaskNote = "unsaved";
  session.SetEditStatus(TEditStatus::esChanged);
  task.DestMode = kFirstZipDestMode;
  task.ZipNameText = "Daily-%volume%";
  runs.result = TBuResult::brStandby;
  ui.Expect({"YesNoCancel", "Save new backup task?", kStart, true, {}, 1});
  EXPECT_EQ(Start(true), TBuResult::brStandby);
  EXPECT_EQ(runs.runs, QStringList{"NewTask.buj zip=Daily-.zip sim=0 note=unsaved"});
  EXPECT_EQ(runs.actions, QList<int>{static_cast<int>(TBuResult::brStandby)});
  EXPECT_TRUE(session.ActTaskName.isEmpty());
}

}  // namespace
