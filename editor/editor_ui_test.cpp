/*
 * Runs the editor's handlers on a task and session with TQuietEditorUi, whose refusals must leave
 * the task's sync mode, mail mode, source deletion, encryption and fixed password as they were.
 */
#include "editor/editor_ui.h"

#include <gtest/gtest.h>

#include "editor/method_handlers.h"
#include "editor/sync_handlers.h"
#include "task/task_file.h"
#include "task/testing/fake_task_services.h"

// Without anybody to answer, every guarded change keeps the state it would have changed.
TEST(QuietEditorUiTest, EveryQuestionKeepsThePreviousState) {
  TFakeTaskServices services;
  TBackupTask task(45000);
  TTaskFile(task, services).SetTaskDefaults();
  TQuietEditorUi ui;
  TEditorSession session(task, ui, services);
  session.Shown = true;

  session.Env().Page = TEditorPage::epOptions;
  ChooseSyncMode(session, 1);
  EXPECT_EQ(task.SyncMode, 0);
  ClickMail(session, true);
  EXPECT_EQ(task.MailMode, TMailMode::mmNone);

  session.Env().Page = TEditorPage::epSettings;
  SetSourceDelete(session, true);
  EXPECT_FALSE(task.DeleteFile);

  // Both start on with a password set, so that a refused switch-off shows as flags still true and
  // a password still there.
  task.Encrypt = task.FixPassword = true;
  task.CryptPwd = "secret";
  SetEncrypt(session, false);
  EXPECT_TRUE(task.Encrypt);
  EXPECT_FALSE(ChangeFixedPassword(session));
  ClickFixPassword(session, false);
  EXPECT_EQ(task.CryptPwd, "secret");
  EXPECT_TRUE(task.FixPassword);
}
