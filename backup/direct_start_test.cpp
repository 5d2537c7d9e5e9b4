/*
 * Tests the start by hand against a fake editor and a run function that starts no backup. The fake
 * editor writes most requests into calls, in order, while the run function writes its arguments
 * into runs and takes its answers from results. The tests set the fake's fields, start once or
 * more and compare the two lists, so both the wording and the order of the steps are checked.
 */
#include "backup/direct_start.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>

#include "platform/testing/scratch_dir.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// The editor's side, recording what the start asked of it.
class TFakeEditor final : public IDirectStartEditor {
 public:
  // The path is taken over even when opening is set to fail; the start must stop on the returned
  // false alone.
  bool OpenTask(const QString& path) override {
    calls << "open " + path;
    path_ = path;
    return openWorks;
  }
  void RescanSources() override { calls << "rescan"; }
  const TBackupTask& Task() const override { return task; }
  QString TaskPath() const override { return path_; }
  bool UsedByAlternatingSchedule(const QString&) override { return alternating; }
  bool CheckTaskSettings(QPoint) override { return settingsOk; }
  // Gives the task a path, so a later TaskFileForRun returns the new file and not the unsaved
  // copy.
  bool SaveTaskInteractive() override {
    calls << "save";
    path_ = "/tasks/new.buj";
    return true;
  }
  QString TaskFileForRun() override { return path_.isEmpty() ? "/tmp/unsaved.buj" : path_; }
  QString ZipNameField() const override { return zipField; }
  QString DestinationField() const override { return destination; }
  bool Changed() const override { return changed; }
  void StoreTask() override { calls << "store"; }
  void ShowDirSummary() override { calls << "summary"; }
  void ReloadViewer() override { calls << "reload"; }
  void PerformAction(TBuResult action) override {
    calls << "action " + QString::number(static_cast<int>(action));
  }
  // The first 29 characters are enough to recognise a message; of the alternating schedules text
  // they are "This backup task is in use as".
  void ShowError(const QString& text, QPoint) override { calls << "error " + text.left(29); }
  int AskYesNoCancel(const QString& text, QPoint) override {
    calls << "ask " + text;
    return saveAnswer;
  }
  bool AskYesNo(const QString& text, QPoint) override {
    calls << "yes/no " + text;
    return yesNo;
  }
  // An empty textAnswer plays the cancelled dialog, any other text the confirmed one.
  bool AskText(const QString&, const QString& label, QString& text) override {
    calls << "text " + label;
    text = textAnswer;
    return !textAnswer.isEmpty();
  }

  // The defaults describe a saved task that passes each check, so a test sets only what it wants
  // to differ.
  TBackupTask task{46000};
  QString path_ = "/tasks/daily.buj";
  QString zipField, destination = "/media/backup";
  bool openWorks = true, alternating = false, settingsOk = true, changed = false, yesNo = true;
  int saveAnswer = 1;
  QString textAnswer;
  QStringList calls;
};

// The fixture's editor, runs and results last for one test; starts within the same test add to the
// same lists unless these are cleared between them.
class DirectStartTest : public ::testing::Test {
 protected:
  TBuResult Start(const QString& taskName = QString(), bool doBackup = true) {
    return StartWith(editor, taskName, doBackup);
  }
  // Builds a new TDirectStart for each start, so no zip name is carried over from an earlier one.
  TBuResult StartWith(TFakeEditor& e, const QString& taskName, bool doBackup = true) {
    TDirectStart start(
        e,
        [this](const QString& file, const QString& zip, bool simulate, int priority) {
          // The flag is written as a number, so a simulated run reads "sim=1" and a real one
          // "sim=0".
          runs << QStringLiteral("%1 zip=%2 sim=%3 prio=%4")
                      .arg(file, zip)
                      .arg(simulate)
                      .arg(priority);
          // Once the prepared results are used up, a run answers brOK, which also ends the repeat
          // loop.
          return results.isEmpty() ? TBuResult::brOK : results.takeFirst();
        },
        [](const QString& pattern) { return pattern.isEmpty() ? QString() : pattern + ".zip"; });
    const TBuResult result = start.StartDirectBackup(QPoint(10, 20), taskName, doBackup);
    // Copied out here because start is gone when the function returns.
    zipName = start.ZipNameForTests();
    return result;
  }

  TFakeEditor editor;
  QStringList runs;
  QList<TBuResult> results;
  QString zipName;
};

TEST_F(DirectStartTest, RefusalsAndCancelledAnswersRunNothing) {
  const struct {
    const char* name;
    std::function<void(TFakeEditor&)> set;
  } cases[] = {
      {"alternating schedule", [](TFakeEditor& e) { e.alternating = true; }},
      {"task not opened", [](TFakeEditor& e) { e.openWorks = false; }},
      {"settings refused", [](TFakeEditor& e) { e.settingsOk = false; }},
      {"new task, Cancel",
       [](TFakeEditor& e) {
         // Without a path the start reaches the question about saving; Cancel is -1 and falls into
         // its default branch.
         e.path_.clear();
         e.saveAnswer = -1;
       }},
      {"new zip task, Cancel",
       [](TFakeEditor& e) {
         e.path_.clear();
         e.saveAnswer = -1;
         e.task.DestMode = 4;
       }},
      {"one zip, name dialog cancelled", [](TFakeEditor& e) { e.task.DestMode = 4; }},
      {"FTP zip, No",
       [](TFakeEditor& e) {
         e.task.DestMode = 4;
         e.task.BuFtp = true;
         // The field is filled so that the name dialog is skipped and the FTP question is the one
         // answered with No.
         e.zipField = "all";
         e.yesNo = false;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TFakeEditor fresh;
    runs.clear();
    c.set(fresh);
    // OpenTask is called only for a non-empty task name, so just the case that tests its failure
    // passes one.
    EXPECT_EQ(StartWith(fresh, std::string(c.name) == "task not opened" ? "/tasks/x.buj" : ""),
              TBuResult::brError);
    EXPECT_THAT(runs, IsEmpty());
    EXPECT_FALSE(fresh.calls.contains("reload"));
    // Both cases with an empty field stop before a name is made. The FTP case is left out: its
    // name "all.zip" is already settled when No is answered.
    if (fresh.task.DestMode == 4 && fresh.zipField.isEmpty()) {
      EXPECT_TRUE(zipName.isEmpty());
    }
  }
}

TEST_F(DirectStartTest, ZipNamesAreSettledBeforeTheRun) {
  TScratchDir dest;
  // Named as the fake name maker turns the field "all" into "all.zip"; the start has to find it in
  // the destination folder.
  QFile existing(dest.path() + "/all.zip");
  ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
  existing.close();
  editor.destination = dest.path();
  editor.task.DestMode = 4;
  editor.zipField = "all";
  // The archive exists and keeps no versions: the user is asked, and No stops.
  editor.yesNo = false;
  EXPECT_EQ(Start(), TBuResult::brError);
  EXPECT_TRUE(editor.calls.join('|').contains("Archive \"all.zip\" already exists."));
  // With versions kept nobody is asked.
  editor.task.BakFiles = true;
  editor.calls.clear();
  EXPECT_EQ(Start(), TBuResult::brOK);
  // "prio=3" is the priority the task has without the test setting it.
  EXPECT_THAT(runs, ElementsAre("/tasks/daily.buj zip=all.zip sim=0 prio=3"));
  // An empty field asks for the name.
  editor.zipField.clear();
  editor.textAnswer = "asked";
  runs.clear();
  EXPECT_EQ(Start(), TBuResult::brOK);
  EXPECT_THAT(runs, ElementsAre("/tasks/daily.buj zip=asked.zip sim=0 prio=3"));
  // A layout of several archives takes the field without asking.
  editor.task.DestMode = 6;
  // The field becomes "tree.zip" by the branch for layouts above the first zip one, which neither
  // asks for a name nor looks for the file.
  editor.zipField = "tree";
  editor.calls.clear();
  runs.clear();
  EXPECT_EQ(Start(), TBuResult::brOK);
  EXPECT_THAT(runs, ElementsAre("/tasks/daily.buj zip=tree.zip sim=0 prio=3"));
  EXPECT_FALSE(editor.calls.join(' ').contains("yes/no"));
}

TEST_F(DirectStartTest, RepeatsThenHandsTheAfterRunActionOn) {
  editor.path_.clear();
  editor.changed = true;
  editor.task.ScanDirs = true;
  // Two repeats and then an action make three runs; the summary, reload and action must still come
  // once, after the last run.
  results = {TBuResult::brRepeat, TBuResult::brRepeat, TBuResult::brStandby};
  EXPECT_EQ(Start(), TBuResult::brStandby);
  EXPECT_EQ(runs.size(), 3);
  EXPECT_EQ(runs.first(), "/tasks/new.buj zip= sim=0 prio=3");
  // "store" has to stand before "action 3", where 3 is the number of brStandby.
  EXPECT_THAT(editor.calls, ElementsAre("rescan", "ask Save new backup task?", "save", "summary",
                                        "reload", "store", "action 3"));
}

TEST_F(DirectStartTest, SimulationRunsWithoutNewTotalsAndUnsavedTaskRunsFromItsCopy) {
  editor.path_.clear();
  editor.saveAnswer = 0;
  EXPECT_EQ(Start(QString(), false), TBuResult::brOK);
  EXPECT_THAT(runs, ElementsAre("/tmp/unsaved.buj zip= sim=1 prio=3"));
  // Neither "save" nor "summary" appears: the answer was No, and a simulation does not ask for new
  // totals.
  EXPECT_THAT(editor.calls, ElementsAre("ask Save new backup task?", "reload"));
  // A failed run leaves the totals and the action alone.
  editor.path_ = "/tasks/daily.buj";
  editor.calls.clear();
  results = {TBuResult::brError};
  EXPECT_EQ(Start(), TBuResult::brError);
  EXPECT_THAT(editor.calls, ElementsAre("reload"));
}

}  // namespace
