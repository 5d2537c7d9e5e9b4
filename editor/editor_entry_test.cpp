/*
 * Runs both entry points against a fake window that returns at once: it notes the session's state
 * at the moment of ShowModal, and the tests compare these notes and the returned path. A hook lets
 * a test change the disk while the window counts as open.
 */
#include "editor/editor_entry.h"

#include <gtest/gtest.h>

#include <QFile>

#include "editor/testing/editor_fixture.h"
#include "editor/testing/recording_editor_host.h"

namespace {

// A window that records what it saw and may act while it is open.
class TFakeWindow final : public IEditorWindow {
 public:
  void ShowModal(TEditorSession& session) override {
    Caption = session.TaskCaption().Label;
    Page = session.ShowPageIndex;
    Shown = session.Shown;
    Sources = static_cast<int>(session.Draft().Dirs.size());
    if (WhileOpen) WhileOpen();
  }
  QString Caption;
  int Page = -1;
  bool Shown = false;
  int Sources = -1;
  std::function<void()> WhileOpen;
};

class EditorEntryTest : public TEditorFixture {
 protected:
  TRecordingEditorHost host{dir.path() + "/"};
  TTaskFileFlows flows{session, host};
  TFakeWindow window;
};

TEST_F(EditorEntryTest, EditShowsTheLoadedTaskAndReturnsItWhileItExists) {
  AddSources(task, 2);
  const QString file = dir.filePath("daily.buj");
  ASSERT_TRUE(TTaskFile(task, services).SaveTask(file));
  // Emptied so that the two sources the window sees can only come from the file.
  task.ClearDirList();
  session.Shown = false;
  EXPECT_EQ(EditBackupTask(session, flows, window, file, 2), file);
  EXPECT_EQ(window.Caption, "Backup task: daily");
  EXPECT_EQ(window.Page, 2);
  EXPECT_TRUE(window.Shown);
  EXPECT_EQ(window.Sources, 2);
  EXPECT_FALSE(session.Shown);
  EXPECT_EQ(host.History, QStringList{"daily.buj"});
  EXPECT_TRUE(static_cast<bool>(session.Env().MethodRules));

  // The file vanishes while the window is open, so the existence check after closing fails and the
  // result is empty.
  window.WhileOpen = [&] { QFile::remove(file); };
  EXPECT_EQ(EditBackupTask(session, flows, window, file, 0), "");
}

TEST_F(EditorEntryTest, NewTaskIsShownUnlessItsStartWasCancelled) {
  EXPECT_EQ(NewBackupTask(session, flows, window, "/backup", false, {}), "");
  EXPECT_EQ(window.Caption, "New backup task");

  TNewTaskAnswers answers;
  host.Wizard = {answers, TWizardResult::mrCancel};
  // Cleared so that the caption left by the first call cannot pass for a second showing.
  window.Caption.clear();
  EXPECT_EQ(NewBackupTask(session, flows, window, "/backup", false, {}), "");
  EXPECT_TRUE(window.Caption.isEmpty());
}

}  // namespace
