/*
 * Runs the source folder operations against real files below the fixture's folder, while a fake
 * volume system decides which volumes are present. Each dialog an operation should raise is queued
 * with ui.Expect, together with the answer it gets, before the call that raises it. The tests then
 * read back the task's entry list, the session's selection and edit status and, for removals, what
 * is left on disk. Selection matters throughout, because a new entry's position depends on it.
 */
#include "editor/source_entries.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "editor/removed_backup.h"
#include "editor/testing/editor_fixture.h"
#include "platform/testing/fake_volume_system.h"
#include "platform/testing/python_runner.h"

namespace {

const TUiAnchor kProcess{"gbProcess", TAnchorCorner::TopLeft};
const TUiAnchor kAdd{"AddBtn", TAnchorCorner::BottomLeft};
const TUiAnchor kRem{"RemBtn", TAnchorCorner::TopLeft};

class SourceEntriesTest : public TEditorFixture {
 protected:
  // The root is mounted, while /media/usb is only listed in the table, so a path below it stands
  // for a volume that is not there. The pair "x*y" and "xay" exists to show whether a star in a
  // file name is taken literally.
  SourceEntriesTest() {
    volumes.Mount("/", "ext4", "/dev/sda1").Table("/media/usb");
    session.Env().Volumes = &volumes;
    session.Env().HomeFolder = Path("home");
    for (const char* file :
         {"src/a/f1", "src/a/f2", "src/a/sub/g", "src/b/h", "src/b/x*y", "src/b/xay", "src/c/k"})
      Write(Path(file), file);
    task.Destination = Path("dest");
    // The removal tests expect this drive id to show up as the folder "Drv" below the destination.
    task.DriveId = "Drv?";
    QDir().mkpath(task.Destination);
  }

  QString Path(const QString& rel) const { return dir.filePath(rel); }
  // Creates the parent folders first, since QFile::open does not. ASSERT_TRUE needs a void
  // function and on failure leaves only this helper, so the calling test runs on.
  static void Write(const QString& file, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  // The number in the question counts from 1, so the entry at index 1 is passed as 2.
  QString Overlap(const QString& path, int number, const QString& other) {
    return "Overlapping directories:\r\n" + path + "\r\noverlaps existing entry " +
           QString::number(number) + ":\r\n" + other + "\r\n=> Add directory anyway?";
  }

  TFakeVolumeSystem volumes;
  TSourceEntries sources{session};
};

TEST_F(SourceEntriesTest, AddingAsksAboutOverlapBothWaysAndRefusesBrokenLayoutRules) {
  EXPECT_EQ(sources.AddDirEntry(Path("src/a"), false), 0);
  EXPECT_EQ(sources.AddDirEntry(Path("src/b"), false), 1);
  EXPECT_EQ(session.EditStatus(), TEditStatus::esChanged);
  EXPECT_EQ(task.Dirs[1]->ICount, 3);  // scanned

  ui.Expect({"Ask", Overlap(Path("src/b/in"), 2, Path("src/b")), kAdd, false});
  // The folder has to exist before the call, or it would be refused as not found before the
  // overlap matters.
  QDir().mkpath(Path("src/b/in"));
  EXPECT_EQ(sources.AddDirEntry(Path("src/b/in"), false), -1);
  // A new folder that holds existing entries overlaps too; Yes adds it after the selection.
  ui.Expect({"Ask", Overlap(Path("src"), 1, Path("src/a")), kAdd, true});
  // The new folder holds both src/a and src/b, yet one question is expected, and it names the
  // first of them.
  EXPECT_EQ(sources.AddDirEntry(Path("src"), false), 2);
  // Single files from a folder that only holds an entry's folder do not overlap.
  task.Dirs.erase(task.Dirs.begin() + 2);
  // The erase above goes past the session, so the selection is set by hand to the last remaining
  // entry. The new entry then lands behind it, at 1 + 1 = 2.
  session.ItemIndex = 1;
  EXPECT_EQ(sources.AddDirEntry(Path("src") + "/", true), 2);

  task.DestMode = 3;
  ui.Expect({"Message",
             "The selected method \"Separated by root directory\" requires\r\nunique names of the "
             "last subdirectory of each selected path!",
             kProcess});
  // "A" differs from the last folder of src/a only in case, which shows that the uniqueness rule
  // ignores case.
  QDir().mkpath(Path("other/A"));
  EXPECT_EQ(sources.AddDirEntry(Path("other/A"), false), -1);
  EXPECT_EQ(task.Dirs.size(), 3u);
}

TEST_F(SourceEntriesTest, UnavailableFoldersAreAddedDisabledAndMissingOnesRefused) {
  // The result is -1 although the entry is added, so -1 does not prove that the list is unchanged.
  // The selection stays at -1 as well.
  EXPECT_EQ(sources.AddDirEntry("/media/usb/photos", false), -1);
  ASSERT_EQ(task.Dirs.size(), 1u);
  EXPECT_FALSE(task.Dirs[0]->IsAvailable);
  EXPECT_TRUE(task.Dirs[0]->Selected);
  EXPECT_EQ(session.ItemIndex, -1);

  ui.Expect({"Message", "Directory \"" + Path("src/missing") + "\" not found!"});
  EXPECT_EQ(sources.AddDirEntry(Path("src/missing"), false), -1);
  EXPECT_EQ(task.Dirs.size(), 1u);

  // With nothing selected the new entry goes to index 0, ahead of the disabled one.
  EXPECT_EQ(sources.AddDirEntry(Path("src/a"), false), 0);
  sources.RemoveUnavailableClick();
  ASSERT_EQ(task.Dirs.size(), 1u);
  EXPECT_EQ(task.Dirs[0]->SPath, Path("src/a"));
  // Resets the status so that the second call, which finds nothing to remove, can be seen to leave
  // the task unmodified.
  session.SetEditStatus(TEditStatus::esSaved);
  sources.RemoveUnavailableClick();
  EXPECT_EQ(session.EditStatus(), TEditStatus::esSaved);
}

TEST_F(SourceEntriesTest, DroppedFilesGoToTheFirstFilesFolderUnlessANameWouldMatchThereWrongly) {
  sources.DropPaths({Path("src/c"), Path("src/a/f1"), Path("src/b/x*y"), Path("src/a/f2")});
  ASSERT_EQ(task.Dirs.size(), 2u);
  EXPECT_EQ(task.Dirs[0]->SPath, Path("src/c"));
  const TExtensionList& a = *task.Dirs[1];
  EXPECT_EQ(a.SPath, Path("src/a") + "/");
  EXPECT_EQ(a.SubDirMode, TSubDirMode::sdmFiles);
  // Names keep the order in which they were dropped. The star is put in brackets because a bare
  // "x*y" would also match "xay".
  EXPECT_EQ(a.FFilter->Filter(), "f1|x[*]y|f2");
  EXPECT_FALSE(a.FFilter->MatchesFilter("xay"));
  EXPECT_EQ(a.ICount, 2);  // the subfolder is left out; b's file has no namesake in a

  // "h" of src/b has a namesake in src/a: each folder keeps its own names.
  task.ClearDirList();
  session.ItemIndex = -1;
  // This namesake is what forces the split: an "h" in a filter for src/a would pick up this file
  // instead of the one in src/b.
  Write(Path("src/a/h"), "other h");
  ui.Expect({"Message", "\"h\" is also the name of another file in \"" + Path("src/a") +
                            "/\": the files of each folder get an entry of their own."});
  EXPECT_TRUE(sources.AddFilesEntry({Path("src/a/f1"), Path("src/b/h")}));
  ASSERT_EQ(task.Dirs.size(), 2u);
  // Looks each entry up by its path, so the order of the two entries is left open.
  for (const auto& e : task.Dirs) {
    EXPECT_EQ(e->FFilter->Filter(), e->SPath == Path("src/a") + "/" ? "f1" : "h")
        << e->SPath.toStdString();
    EXPECT_EQ(e->ICount, 1);
  }

  Write(Path("odd/a|b"), "x");
  ui.Expect({"Message", "The file name \"a|b\" cannot be used in a file filter!"});
  EXPECT_FALSE(sources.AddFilesEntry({Path("odd/a|b")}));
  EXPECT_EQ(task.Dirs.size(), 2u);
  // A plus sign needs brackets only at the start of the filter; further on it stays as it is. An
  // exclamation mark gives an empty mask even when the name is not first.
  EXPECT_EQ(TSourceEntries::ExactNameMask("+x", true), "[+]x");
  EXPECT_EQ(TSourceEntries::ExactNameMask("+x", false), "+x");
  EXPECT_EQ(TSourceEntries::ExactNameMask("!x", false), "");
}

TEST_F(SourceEntriesTest, ReplaceKeepsTheEntryWhenTheNewFolderFails) {
  ASSERT_EQ(sources.AddDirEntry(Path("src/a"), false), 0);
  // An empty title gives the default one, and the dialog starts in the entry's current folder. The
  // answer is a folder that does not exist.
  ui.Expect({"SourceFolder",
             "Replacement for " + Path("src/a") + "|" + Path("src/a"),
             {},
             true,
             Path("src/gone")});
  ui.Expect({"Message", "Directory \"" + Path("src/gone") + "\" not found!"});
  EXPECT_FALSE(sources.ReplaceDirEntry({}, 0));
  EXPECT_EQ(task.Dirs[0]->SPath, Path("src/a"));
  EXPECT_TRUE(task.Dirs[0]->IsAvailable);

  EXPECT_EQ(sources.AddDirEntry("/media/usb/x", false), -1);
  ui.Expect({"SourceFolder", "Replacement for /media/usb/x|/media/usb/x", {}, true, Path("src/c")});
  // Only the entry on the missing volume is asked about; src/a at index 0 raises no dialog. The
  // count of 1 below shows that the new folder was scanned.
  sources.ReplaceUnavailableClick();
  EXPECT_EQ(task.Dirs[1]->SPath, Path("src/c"));
  EXPECT_TRUE(task.Dirs[1]->IsAvailable);
  EXPECT_EQ(task.Dirs[1]->ICount, 1);
}

TEST_F(SourceEntriesTest, TheGuardAllowsOnlyFoldersStrictlyBelowTheDestination) {
  struct Row {
    const char* folder;
    const char* dest;
    bool ok;
  };
  // Being below the destination is not enough: "/home/u" is refused because it is the home folder
  // passed in. "/bx/y" would get through a bare prefix comparison with "/b", and paths with "." or
  // ".." parts are refused even where they resolve to a place below it.
  for (const Row& r :
       {Row{"/b/Drv/x", "/b", true}, Row{"/b", "/b", false}, Row{"/b/", "/b", false},
        Row{"/", "/", false}, Row{"/home/u", "/home", false}, Row{"/c/x", "/b", false},
        Row{"/b/../etc", "/b", false}, Row{"b/x", "b", false}, Row{"/bx/y", "/b", false},
        Row{"/b/./x", "/b", false}, Row{"/b/x", "", false}}) {
    SCOPED_TRACE(r.folder);
    EXPECT_EQ(BackupFolderDeletable(r.folder, r.dest, "/home/u"), r.ok);
  }
  // The server variant returns the path relative to the destination, and an empty result means
  // that there is nothing that may be deleted.
  EXPECT_EQ(RemoteRelativeBackupFolder("/backup/Drv/x", "/backup"), "Drv/x");
  EXPECT_EQ(RemoteRelativeBackupFolder("/backup", "/backup"), "");
  EXPECT_EQ(RemoteRelativeBackupFolder("/backup/../x", "/backup"), "");
}

TEST_F(SourceEntriesTest, RemovingWithDeletionTakesOnlyThatEntrysBackup) {
  ASSERT_EQ(sources.AddDirEntry(Path("src/a"), false), 0);
  ASSERT_EQ(sources.AddDirEntry(Path("src/b"), false), 1);
  // Taken before the removal, while both entries are still in the task. The layout repeats the
  // full source path below the drive folder.
  const QString backupA = BackupFolderOf(task, task.Destination, Path("src/a"));
  const QString backupB = BackupFolderOf(task, task.Destination, Path("src/b"));
  EXPECT_EQ(backupA.toStdString(), (Path("dest/Drv") + Path("src/a")).toStdString());
  Write(backupA + "/f1", "1");
  Write(backupA + "/sub/g", "2");
  Write(backupB + "/h", "3");
  Write(Path("outside/keep"), "keep");
  // The link inside the backup must go without being followed; otherwise outside/keep would be
  // lost.
  ASSERT_TRUE(QFile::link(Path("outside"), backupA + "/link"));

  session.ItemIndex = 0;
  // Choice 0 backs out: the entry and its backup both stay.
  ui.Expect({"RemoveDir", Path("src/a") + "|" + backupA, kRem, true, {}, 0});
  EXPECT_FALSE(sources.RemBtnClick());
  EXPECT_EQ(task.Dirs.size(), 2u);

  // Choice 2 removes the entry and its backup. The two files counted are f1 and sub/g; the link is
  // not among them.
  ui.Expect({"RemoveDir", {}, kRem, true, {}, 2});
  ui.Expect({"Message",
             "Directory was deleted: \"" + backupA + "\"\r\n2 files deleted",
             {"RemBtn", TAnchorCorner::BottomRight}});
  EXPECT_TRUE(sources.RemBtnClick());
  EXPECT_FALSE(QFileInfo::exists(backupA));
  EXPECT_TRUE(QFileInfo::exists(Path("outside/keep")));
  // Checks the neighbour's content with an outside tool. Its output has the file name after the
  // digest, hence the comparison of the start only.
  const TToolResult sum = RunTool("sha256sum", {backupB + "/h"});
  EXPECT_TRUE(
      sum.out.startsWith("4e07408562bedb8b60ce05c1decfe3ad16b72230967de01f640b7e4729b49fce"));
  ASSERT_EQ(task.Dirs.size(), 1u);
  // The selection keeps its index, which now points at src/b.
  EXPECT_EQ(session.ItemIndex, 0);
}

TEST_F(SourceEntriesTest, ABackupReachedThroughALinkStaysIntact) {
  ASSERT_EQ(sources.AddDirEntry(Path("src/a"), false), 0);
  // The drive folder of the destination leads elsewhere: deleting through it would
  // delete outside the destination.
  ASSERT_TRUE(QFile::link(Path("elsewhere"), Path("dest/Drv")));
  const QString backup = BackupFolderOf(task, task.Destination, Path("src/a"));
  Write(Path("elsewhere") + Path("src/a") + "/f1", "1");
  // Makes sure that the file really is reachable through the link, since the final check would
  // otherwise prove little.
  ASSERT_TRUE(QFileInfo::exists(backup + "/f1"));
  ui.Expect({"RemoveDir", {}, kRem, true, {}, 2});
  ui.Expect({"Message", "Error deleting directory: \"" + backup + "\""});
  EXPECT_TRUE(sources.RemBtnClick());
  EXPECT_TRUE(task.Dirs.empty());  // the entry goes all the same
  EXPECT_TRUE(QFileInfo::exists(Path("elsewhere") + Path("src/a") + "/f1"));
}

TEST_F(SourceEntriesTest, ZipLayoutsOneFolderLayoutsAndSourcesInTheDestinationOnlyAskToRemove) {
  // In these modes the plain question is expected, with no offer to delete a backup.
  for (const int mode : {2, 4, 5}) {
    SCOPED_TRACE(mode);
    ASSERT_GE(sources.AddDirEntry(Path("src/a"), false), 0);
    task.DestMode = mode;
    ui.Expect({"Ask", "Remove selected directory from task?", kRem, true});
    EXPECT_TRUE(sources.RemBtnClick());
    EXPECT_TRUE(task.Dirs.empty());
  }
  task.DestMode = 0;
  // The destination now contains the source itself, so deleting below it could hit the user's own
  // files.
  task.Destination = Path("src");
  ASSERT_EQ(sources.AddDirEntry(Path("src/a"), false), 0);
  ui.Expect({"Ask", "Remove selected directory from task?", kRem, true});
  EXPECT_TRUE(sources.RemBtnClick());
  EXPECT_TRUE(QFileInfo::exists(Path("src/a/f1")));
}

TEST_F(SourceEntriesTest, CommonSourceVolume) {
  volumes.Mount("/mnt/stick", "vfat", "/dev/sdb1").Label("STICK", "sdb1");
  EXPECT_EQ(sources.GetCommonSourceVolume(), "");
  for (const char* path : {"/mnt/stick/a", "/mnt/stick/b"}) {
    // Entries are built directly because these paths exist only in the fake volume system, not on
    // disk.
    auto e = std::make_unique<TExtensionList>(task.NewPeriod, TSubDirMode::sdmNormal);
    e->VPath = e->SPath = path;
    task.AddDir(std::move(e));
  }
  EXPECT_EQ(sources.GetCommonSourceVolume(), "");  // "/" is the drive of both; it has no label
  // Only VPath changes here while SPath keeps the old path, so the label must come from VPath.
  task.Dirs[0]->VPath = ":STICK:/a";
  task.Dirs[1]->VPath = ":STICK:/b";
  EXPECT_EQ(sources.GetCommonSourceVolume(), "STICK");
  task.Dirs[1]->VPath = "%userprofile%/b";
  EXPECT_EQ(sources.GetCommonSourceVolume(), "");
}

}  // namespace

TEST_F(SourceEntriesTest, TheAddButtonTakesTheFolderEditOrOffersSeveralTreeFolders) {
  // One folder (or none) selected: the folder edit's text, which the user may have changed.
  EXPECT_EQ(sources.AddBtnClick({Path("src/a")}, Path("src/c") + "/"), 1);
  // Blank text adds nothing and raises no dialog.
  EXPECT_EQ(sources.AddBtnClick({}, "  "), 0);
  ASSERT_EQ(task.Dirs.size(), 1u);
  EXPECT_EQ(task.Dirs[0]->SPath, Path("src/c"));
  // Several: a list, all ticked; only the folders still ticked are added.
  ui.Expect({"SelectList",
             "Add selected directories to task|All selected items will be added to the list of the "
             "directories to be backed-up|" +
                 Path("src/a") + ";" + Path("src/b") + "|checked",
             {"AddBtn", TAnchorCorner::BottomRight},
             true,
             "1"});
  // The answer "1" is the position of the one folder still ticked, src/b. The edit's text is not
  // used when several folders are passed.
  EXPECT_EQ(sources.AddBtnClick({Path("src/a"), Path("src/b")}, "2 directories selected!"), 1);
  ASSERT_EQ(task.Dirs.size(), 2u);
  EXPECT_EQ(task.Dirs[1]->SPath, Path("src/b"));
  ui.Expect({"SelectList", {}, {}, false});
  EXPECT_EQ(sources.AddBtnClick({Path("src/a"), Path("src/b")}, QString()), 0);
  EXPECT_EQ(task.Dirs.size(), 2u);
}
