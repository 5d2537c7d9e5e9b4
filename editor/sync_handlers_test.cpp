/*
 * Drives the option handlers against a scripted user interface and checks what they leave in the
 * task. Each test queues the expected dialogs with ui.Expect, giving their text, anchor and
 * answer, and then calls a handler. The order of the queued entries is the order in which the
 * handler has to ask. Several tests also compare the control states with those after a reload,
 * where an empty difference means that both agree.
 */
#include "editor/sync_handlers.h"

#include <gtest/gtest.h>

#include "editor/settings_rules.h"
#include "editor/testing/editor_fixture.h"

namespace {

class SyncHandlersTest : public TEditorFixture {
 protected:
  // One source gives the tests a Dirs[0] to look at. The options page is the one on which the
  // synchronisation warning and the mail box work; tests of source deletion change to epSettings
  // themselves.
  SyncHandlersTest() {
    AddSources(task, 1);
    task.TargetType = TFileSystem::fsExt4;
    session.Env().Page = TEditorPage::epOptions;
  }
};

const TUiAnchor kSyncBox{"cbSync", TAnchorCorner::BottomLeft};
// The texts are spelled out here and not taken from the handlers, so that a changed wording or
// line break makes a test fail.
const QString kEnableSync =
    "Enabling synchronization will delete files at your backup directory.\r\n"
    "To retain a copy of these files you can check either the option\r\n"
    "\"Security backup on synchronization\" to rename these files\r\n"
    "to \"<name>.sync.<ext>\" instead of deleting them or,\r\n"
    "if the destination is on a local drive, the option \"Use Recycle Bin\".\r\n"
    "=> Enable synchronization?";
const QString kDisableDeletion =
    "Deleting of files at source and synchronization are incompatible!\r\n"
    "Deleting of files at source will be disabled by the program - continue?";
const QString kDisableSync =
    "Deleting of files at source and synchronization are incompatible!\r\n"
    "Synchronization will be disabled by the program - continue?";

}  // namespace

TEST_F(SyncHandlersTest, SwitchingSynchronisationOnAsksFirst) {
  // A count other than zero shows the difference between the refused attempt, which keeps 7, and
  // the accepted one, which resets it to 0.
  task.Dirs[0]->SyncCount = 7;
  ui.Expect({"Ask", kEnableSync, kSyncBox, false});
  ChooseSyncMode(session, 1);
  EXPECT_EQ(task.SyncMode, 0);
  EXPECT_EQ(task.Dirs[0]->SyncCount, 7u);
  ui.Expect({"Ask", kEnableSync, kSyncBox, true});
  ChooseSyncMode(session, 1);
  EXPECT_EQ(task.SyncMode, 1);
  EXPECT_EQ(task.Dirs[0]->SyncCount, 0u);
  EXPECT_EQ(session.TaskCaption().Label, "New backup task (S)");
  ChooseSyncMode(session, 3);  // from one mode to another: no question
  EXPECT_EQ(task.SyncMode, 3);
  EXPECT_EQ(StatesDiff(StatesAfterReload(), session.Controls()), "");
  session.Env().Page = TEditorPage::epSettings;
  // Mode 0 has to come first: a change from 3 straight to 2 would ask nothing on either page and
  // prove nothing about the page condition.
  ChooseSyncMode(session, 0);
  ChooseSyncMode(session, 2);  // asked only on the options page
  EXPECT_EQ(task.SyncMode, 2);
}

TEST_F(SyncHandlersTest, SynchronisationAgainstSourceDeletion) {
  task.DeleteFile = true;
  ui.Expect({"Ask", kDisableDeletion, kSyncBox, false});
  ChooseSyncMode(session, 2);
  EXPECT_EQ(task.SyncMode, 0);
  EXPECT_TRUE(task.DeleteFile);
  ui.Expect({"Ask", kDisableDeletion, kSyncBox, true});
  // Two questions in a row: giving up source deletion, then the warning, because the mode is still
  // 0 at that point.
  ui.Expect({"Ask", kEnableSync, kSyncBox, true});
  ChooseSyncMode(session, 2);
  EXPECT_EQ(task.SyncMode, 2);
  EXPECT_FALSE(task.DeleteFile);
  EXPECT_EQ(StatesDiff(StatesAfterReload(), session.Controls()), "");
}

TEST_F(SyncHandlersTest, SourceDeletionAgainstSynchronisation) {
  session.Env().Page = TEditorPage::epSettings;
  // Set directly in the task, which gets round the handler and its question.
  task.SyncMode = 1;
  // Starts as false so that the later check of Verify shows that the handler ticked it.
  task.Verify = false;
  // The dialog is refused, so the synchronisation question is not reached and none is queued.
  ui.Expect({"SourceDeletion", TEditorSession::WindowCaption(), {}, false});
  SetSourceDelete(session, true);
  EXPECT_FALSE(task.DeleteFile);
  EXPECT_EQ(task.DelSourceDelDir, 0);
  // The last value, 3, is what the dialog hands back for the folder option. It must not stay in
  // the task when the second question is answered No, and it arrives in DelSourceDelDir after the
  // Yes further down.
  ui.Expect({"SourceDeletion", "", {}, true, "", 3});
  ui.Expect({"Ask", kDisableSync, {"cbSourceDelete", TAnchorCorner::TopRight}, false});
  SetSourceDelete(session, true);
  EXPECT_FALSE(task.DeleteFile);
  EXPECT_EQ(task.SyncMode, 1);
  ui.Expect({"SourceDeletion", "", {}, true, "", 3});
  ui.Expect({"Ask", kDisableSync, {}, true});
  SetSourceDelete(session, true);
  EXPECT_TRUE(task.DeleteFile && task.Verify);
  EXPECT_EQ(task.DelSourceDelDir, 3);
  EXPECT_EQ(task.SyncMode, 0);
  EXPECT_EQ(StatesDiff(StatesAfterReload(), session.Controls()), "");
  // Unticking asks nothing and works without a queued dialog.
  SetSourceDelete(session, false);
  EXPECT_FALSE(task.DeleteFile);
  session.Env().Page = TEditorPage::epOptions;
  SetSourceDelete(session, true);  // never without its confirmation
  EXPECT_FALSE(task.DeleteFile);
}

TEST_F(SyncHandlersTest, ShadowCopyExcludesSourceDeletion) {
  task.DeleteFile = true;
  task.SourceType = TFileSystem::fsBTRFS;
  session.Env().SnapshotProvider = session.Env().SnapshotRight = true;
  SetUseVss(session, true);
  EXPECT_TRUE(task.UseVss);
  // SetUseVss does not write this field itself; the rule takes effect through the session's
  // normalisation.
  EXPECT_FALSE(task.DeleteFile);
  EXPECT_TRUE(StateIs(session.Controls(), "cbSourceDelete", "-e -c"));
  EXPECT_EQ(StatesDiff(StatesAfterReload(), session.Controls()), "");
}

TEST_F(SyncHandlersTest, ExternalPrograms) {
  // The bits 0x4001 stand for settings that must not be lost. The switch adds 0x2000, so ticking
  // gives 0x6001 and unticking or cancelling gives 0x4001 again.
  task.BuPreCmd.Wait = 0x4001;
  ui.Expect({"ExternalPrograms", "", {}, false});
  SetExternalProgram(session, true, true);
  EXPECT_EQ(task.BuPreCmd.Wait, 0x4001u);
  // The command was empty after the cancel, so the second tick opens the dialog again, and this
  // time it supplies a program.
  ui.Expect({"ExternalPrograms", "", {}, true, "/usr/bin/true"});
  SetExternalProgram(session, true, true);
  EXPECT_EQ(task.BuPreCmd.Wait, 0x6001u);
  EXPECT_EQ(task.BuPreCmd.Command, "/usr/bin/true");
  EXPECT_TRUE(StateIs(session.Controls(), "cbPreC", "+c =/usr/bin/true"));
  EXPECT_TRUE(StateIs(session.Controls(), "cbPostC", "-c"));
  SetExternalProgram(session, true, false);
  EXPECT_EQ(task.BuPreCmd.Wait, 0x4001u);   // only the switch goes
  SetExternalProgram(session, true, true);  // a command exists: no dialog
  EXPECT_EQ(task.BuPreCmd.Wait, 0x6001u);
}

TEST_F(SyncHandlersTest, CancelledMailDialogRestoresTheEditStatus) {
  // A status other than esChanged is needed to see that a cancel restores the old one instead of
  // marking the task changed.
  task.EditStatus = TEditStatus::esNew;
  ui.Expect({"Mail", "New backup task", {}, false});
  ClickMail(session, true);
  EXPECT_EQ(task.MailMode, TMailMode::mmNone);
  EXPECT_EQ(session.EditStatus(), TEditStatus::esNew);
  // The trailing 2 is the mode chosen in the dialog, which the task then holds as mmError instead
  // of the proposed mmAlways.
  ui.Expect({"Mail", "", {}, true, "", 2});
  ClickMail(session, true);
  EXPECT_EQ(task.MailMode, TMailMode::mmError);
  EXPECT_EQ(session.EditStatus(), TEditStatus::esChanged);
  EXPECT_TRUE(StateIs(session.Controls(), "cbMail", "+c"));
  ClickMail(session, false);
  EXPECT_EQ(task.MailMode, TMailMode::mmNone);
  session.Env().Page = TEditorPage::epSettings;
  ClickMail(session, true);  // not on its page: nothing happens
  EXPECT_EQ(task.MailMode, TMailMode::mmNone);
}

TEST_F(SyncHandlersTest, AccountOfTheDestination) {
  task.Destination = "//server/share";
  // The prompt has the destination on its second line; the password checked below comes from the
  // dialog's side of the fixture.
  ui.Expect({"Account", "User account for connection to\r\n//server/share", {}, true, "backup"});
  EditAccount(session);
  EXPECT_EQ(task.UserAccount, "backup");
  EXPECT_EQ(task.UserPwd, "account-secret");
}
