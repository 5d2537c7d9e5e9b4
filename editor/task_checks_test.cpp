/*
 * Checks which destinations and options let a task through, which message stops it, and which
 * dialogs fill the gaps. Expected dialogs are queued in the scripted user interface before each
 * call, and a result is read from the return value, the task and the edit status. Within a test
 * the same task is used throughout, so each step builds on what the one before left behind.
 */
#include "editor/task_checks.h"

#include <gtest/gtest.h>

#include "editor/testing/editor_fixture.h"

namespace {

const TUiAnchor kProcess{"gbProcess", TAnchorCorner::TopLeft};
const QString kQ = "Do you really want to save this task?";

class TaskChecksTest : public TEditorFixture {
 protected:
  TaskChecksTest() {
    AddSources(task, 1);
    task.Destination = "/backup";
  }
  // Bound to the fixture's session, so it sees each change the tests make to task.
  TTaskChecks checks{session};
};

TEST_F(TaskChecksTest, EachBrokenRuleShowsItsMessageAndStopsTheSave) {
  struct Row {
    const char* name;
    const char* dest;
    int layout;
    const char* message;
  };
  // The layout matters as much as the path: "/src" is refused with layout 1 because the source
  // lies in it, yet the same path passes with layout 0 further down.
  const Row rows[] = {
      {"control character", "/back\x01up", 1, "Illegal character in destination directory!"},
      {"root of the source drive", "/", 1,
       "Your destination is the root directory of the source drive!\r\nSelect another destination "
       "path or the backup method \"Separate directories for drives\"!"},
      {"destination in a source", "/src/a/backup", 0,
       "Overlapping of source and destination directories is not allowed!"},
      {"source in the destination", "/src", 1,
       "Overlapping of source and destination directories is not allowed!"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    task.Destination = row.dest;
    task.DestMode = row.layout;
    // The layout and overlap rules have different texts, so the message also proves which check
    // ended the run.
    ui.Expect({"Message", row.message, kProcess});
    EXPECT_FALSE(checks.CheckTaskSettings(kQ));
  }
  // The same destinations that layout 0 accepts.
  task.DestMode = 0;
  task.Destination = "/src";
  EXPECT_TRUE(checks.CheckTaskSettings(kQ));
  // Shows the normalisation: the folder name that is only a blank becomes "NewDir" and the slashes
  // at the end go, which leaves "/x/NewDir/y".
  task.Destination = "/x/ /y//";
  EXPECT_TRUE(checks.CheckTaskSettings(kQ));
  EXPECT_EQ(task.Destination, "/x/NewDir/y");
}

TEST_F(TaskChecksTest, MissingDestinationOrServerIsAskedFor) {
  task.Destination.clear();
  ui.Expect(
      {"OkCancel", "Please select a destination directory for your backup!", kProcess, false});
  EXPECT_FALSE(checks.CheckDestination());
  // The folder dialog has to start here, as its expected text below shows.
  session.Env().DocumentsFolder = "/home/u/Documents/";
  ui.Expect({"OkCancel", {}, kProcess, true});
  ui.Expect(
      {"Folder", "Select destination directory|/home/u/Documents/|", {}, true, "/backup/new"});
  EXPECT_TRUE(checks.CheckDestination());
  EXPECT_EQ(task.Destination, "/backup/new");
  // The chosen folder must also be at the top of the destination history.
  EXPECT_EQ(services.History.value(0), "/backup/new");
  EXPECT_EQ(session.EditStatus(), TEditStatus::esChanged);

  task.BuFtp = true;
  // Set back to saved, so that esChanged at the end can only come from the FTP dialog.
  session.SetEditStatus(TEditStatus::esSaved);
  ui.Expect({"Ask", "Please specify FTP server and username", kProcess, false});
  EXPECT_FALSE(checks.CheckDestination());
  ui.Expect({"Ask", {}, kProcess, true});
  // Yes to the question alone is not enough; leaving the server dialog without accepting still
  // fails the check.
  ui.Expect({"Ftp", {}, {}, false});
  EXPECT_FALSE(checks.CheckDestination());
  ui.Expect({"Ask", {}, kProcess, true});
  ui.Expect({"Ftp", {}, {}, true, "server|user"});
  EXPECT_TRUE(checks.CheckDestination());
  EXPECT_EQ(session.EditStatus(), TEditStatus::esChanged);
  EXPECT_TRUE(checks.CheckDestination());  // complete now: nothing asked

  // The task is still an FTP task with a complete server, which shows that the empty source list
  // is tested before the FTP branch.
  task.ClearDirList();
  ui.Expect({"Message", "You must select at least one directory for backup!", kProcess});
  EXPECT_FALSE(checks.CheckDestination());
}

TEST_F(TaskChecksTest, CriticalOptionsAreConfirmedInTurn) {
  task.DeleteFile = true;
  task.SetBackupModeIndex(1);
  const QString del =
      "You selected the option \"Delete source files after backup\"!\r\nAfter a successful backup, "
      "the files will be deleted at source!\r\n" +
      kQ;
  const QString full =
      "You selected one of the backup modes \"Full\", \"Differential\" or \"Incremental\"!\r\nThis "
      "will delete the destination directory before backup!\r\n" +
      kQ;
  // Both options are set, but after this No the question about the full backup must not appear, so
  // only one is queued.
  ui.Expect({"Ask", del, kProcess, false});
  EXPECT_FALSE(checks.ConfirmCriticalOptions(kProcess, kQ));
  ui.Expect({"Ask", del, kProcess, true});
  ui.Expect({"Ask", full, kProcess, false});
  EXPECT_FALSE(checks.ConfirmCriticalOptions(kProcess, kQ));
  // Only the deletion question is left, and with its Yes the whole confirmation succeeds.
  task.DestMode = 4;  // a zip layout does not empty the destination
  ui.Expect({"Ask", del, kProcess, true});
  EXPECT_TRUE(checks.ConfirmCriticalOptions(kProcess, kQ));
}

}  // namespace
