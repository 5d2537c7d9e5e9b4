/*
 * Drives the destination controls against scripted dialogs and two fake volumes. Each ui.Expect
 * names the next dialog with its request and the user's answer, so the Expect lines stand in the
 * order in which the dialogs open. Within a test the steps build on each other: the draft, the
 * active page and the kept caret carry over from one call to the next, so moving a step changes
 * what the later ones see.
 */
#include "editor/destination_controls.h"

#include <gtest/gtest.h>

#include <QDir>

#include "editor/source_entries.h"
#include "editor/testing/editor_fixture.h"
#include "platform/testing/fake_volume_system.h"

namespace {

class DestinationControlsTest : public TEditorFixture {
 protected:
  DestinationControlsTest() {
    // Only the stick has a label, so its paths have a volume form and those directly under / have
    // none.
    volumes.Mount("/", "ext4", "/dev/sda1")
        .Mount("/mnt/stick", "ext4", "/dev/sdb1")
        .Label("STICK", "sdb1");
    session.Env().Volumes = &volumes;
    session.Env().DocumentsFolder = dir.path() + "/";
    // Two different defaults, 4 MiB and 1 MiB, make a swap of the buffer size visible.
    ProgramState().ProgramSettings.CopySettings.BufferSize = 4 << 20;
    ProgramState().ProgramSettings.CopySettings.FTPBufferSize = 1 << 20;
  }

  TFakeVolumeSystem volumes;
  TSourceEntries sources{session};
  // Keeps references to session and sources, so it is declared after sources.
  TDestinationControls dest{session, sources};
};

TEST_F(DestinationControlsTest, SwitchingToFtpAsksWhenForcedOrIncompleteAndSwapsTheBuffer) {
  task.TaskBufferSize = 4 << 20;
  // Incomplete settings: the dialog; cancelled, the destination stays local.
  ui.Expect({"Ftp", "", {}, false});
  EXPECT_FALSE(dest.SelectDestPage(true, false));
  EXPECT_FALSE(task.BuFtp);
  EXPECT_EQ(task.TaskBufferSize, 4 << 20);
  // The cancelled dialog left the FTP page active; without this switch back the next call would
  // return at once and leave BuFtp false.
  dest.SelectDestPage(false, false);

  task.FtpPar.Host = "h";
  task.FtpPar.Username = "u";
  EXPECT_TRUE(dest.SelectDestPage(true, false));  // complete and not forced: no dialog
  EXPECT_TRUE(task.BuFtp);
  EXPECT_EQ(task.TaskBufferSize, 1 << 20);
  EXPECT_TRUE(dest.SelectDestPage(true, true));  // already active: nothing
  EXPECT_TRUE(dest.SelectDestPage(false, false));
  EXPECT_EQ(task.TaskBufferSize, 4 << 20);
  EXPECT_EQ(session.EditStatus(), TEditStatus::esChanged);

  ui.Expect({"Ftp", "h", {}, true, "server|user"});
  EXPECT_TRUE(dest.SelectDestPage(true, true));  // the user's switch always shows the dialog
  EXPECT_EQ(task.FtpPar.Host, "server");
  task.TaskBufferSize = 12345;  // a buffer of the task's own stays
  dest.SelectDestPage(false, false);
  EXPECT_EQ(task.TaskBufferSize, 12345);
  const TDestinationDisplay shown = dest.ShowDestination();
  EXPECT_FALSE(shown.FtpPage);
  EXPECT_TRUE(shown.FolderItemsVisible);
  EXPECT_FALSE(shown.FtpItemVisible);
}

TEST_F(DestinationControlsTest, PlaceholdersGoToTheCaretAndVolumeNeedsOneLabelledDrive) {
  task.Destination = "/backup/x";
  dest.DestEnter();
  dest.DestExit(7);  // the user clicked after "/backup"
  ui.Expect({"Placeholder", "ptTime", {"PhDirBtn", TAnchorCorner::BottomRight}, true, "%date%"});
  EXPECT_TRUE(dest.PhDirBtnClick());
  EXPECT_EQ(task.Destination, "/backup%date%/x");
  ui.Expect({"Placeholder", "ptTime", {}, true, "%time%"});
  EXPECT_TRUE(dest.PhDirBtnClick());  // no caret kept: at the end
  EXPECT_EQ(task.Destination, "/backup%date%/x%time%");
  dest.DestKeyUp(1);
  dest.DestExit(5);  // a key release set the place; leaving keeps it
  ui.Expect({"Placeholder", {}, {}, true, "%n%"});
  dest.PhDirBtnClick();
  // Caret 1 lies just behind the leading slash.
  EXPECT_EQ(task.Destination, "/%n%backup%date%/x%time%");

  // The task has no source yet, so there is no common volume; the capital V shows that case does
  // not matter.
  ui.Expect({"Placeholder", {}, {}, true, "%Volume%"});
  ui.Expect(
      {"Message",
       "Placeholder for volume name is only available for source directories on same drive!"});
  EXPECT_FALSE(dest.PhDirBtnClick());
  auto e = std::make_unique<TExtensionList>(task.NewPeriod, TSubDirMode::sdmNormal);
  // A source in volume-label form gives the sources a common volume, STICK.
  e->VPath = e->SPath = ":STICK:/photos";
  task.AddDir(std::move(e));
  ui.Expect({"Placeholder", {}, {}, true, "%volume%"});
  EXPECT_TRUE(dest.PhDirBtnClick());
  // The insertion of %n% used up the caret, so this one goes to the end.
  EXPECT_TRUE(task.Destination.endsWith("%time%%volume%"));

  QString folder = "/home/abc";
  ui.Expect({"Placeholder", "ptPath", {"PhPathBtn", TAnchorCorner::BottomRight}, true, "%home%"});
  EXPECT_TRUE(dest.PhPathBtnClick(folder, 0, 5, 1));
  EXPECT_EQ(folder, "%home%/abc");
  ui.Expect({"Placeholder", {}, {}, true, "%docs%"});
  // A treeSelection of 2 replaces the whole text although the selection passed is empty.
  EXPECT_TRUE(dest.PhPathBtnClick(folder, 0, 0, 2));
  EXPECT_EQ(folder, "%docs%");
}

TEST_F(DestinationControlsTest, VolumeFormToggleAndFolderDialogKeepTheVolumeName) {
  task.Destination = "/mnt/stick/backup";
  EXPECT_TRUE(dest.BtnVolumeClick());
  EXPECT_EQ(task.Destination, ":STICK:/backup");
  EXPECT_TRUE(dest.BtnVolumeClick());
  EXPECT_EQ(task.Destination, "/mnt/stick/backup");
  task.Destination = "/srv/backup";
  // The root volume has no label, so the toggle fails and the path stays.
  ui.Expect({"Message", "No volume name available for /"});
  EXPECT_FALSE(dest.BtnVolumeClick());
  EXPECT_EQ(task.Destination, "/srv/backup");

  // The fixed part ends before %date%; the folder chosen next lies on the stick, so it is stored
  // under the label.
  task.Destination = ":STICK:/backup/%date%";
  ui.Expect({"Folder", {}, {}, true, "/mnt/stick/new"});
  EXPECT_TRUE(dest.BtnDirClick());
  EXPECT_EQ(task.Destination, ":STICK:/new");
  // Outside the stick the label form is given up and the plain path stored.
  ui.Expect({"Folder", {}, {}, true, "/srv/other"});
  EXPECT_TRUE(dest.BtnDirClick());
  EXPECT_EQ(task.Destination, "/srv/other");
  EXPECT_EQ(services.History.value(services.History.size() - 1), "/srv/other");
}

TEST_F(DestinationControlsTest, DriveIdentifierGetsItsQuestionMark) {
  task.DriveId = "Drv?";
  const TUiAnchor at{"paDriveId", TAnchorCorner::BottomRight};
  ui.Expect({"EditText", "Drive identifier|Use ? as placeholder for drive letter|Drv?", at, true,
             "Disk"});
  EXPECT_TRUE(dest.DriveIdClick());
  EXPECT_EQ(task.DriveId, "Disk?");
  ui.Expect({"EditText", {}, at, true, "D?sk"});
  dest.DriveIdClick();
  EXPECT_EQ(task.DriveId, "D?sk");
  EXPECT_EQ(dest.DriveIdCaption(), "Drive identifier: D?sk");
  EXPECT_EQ(dest.DriveIdHint("Method"), "Method\r\nDrive identifier = D?sk");
  EXPECT_EQ(dest.DriveIdHint(""), "Drive identifier = D?sk");
  ui.Expect({"EditText", {}, at, false});
  EXPECT_FALSE(dest.DriveIdClick());
  EXPECT_EQ(task.DriveId, "D?sk");
}

}  // namespace
