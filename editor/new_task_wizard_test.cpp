/*
 * Drives the new-task wizard from step to step with scripted dialogs. A test fills the wizard
 * through Prepare, jumps to a step or changes State directly, announces the expected dialogs with
 * ui.Expect, and then calls Next or a setter. Results are read in two places: State holds what the
 * steps edit, and Answers turns it into the values a new task is built from. The free schedule
 * slot and the save dialog come from fixture members, which the wizard's callbacks read when they
 * are called.
 */
#include "editor/new_task_wizard.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QMap>

#include "editor/testing/editor_fixture.h"
#include "platform/user_folders.h"

namespace {

// Button at which the messages and questions raised by Next are expected.
const TUiAnchor kNext{"btNext", TAnchorCorner::BottomLeft};

// User folders named by the test; the rest are not there.
class TFakeUserFolders final : public IUserFolders {
 public:
  // QMap::value gives an empty string for a missing key and inserts nothing, so an unlisted folder
  // counts as unknown.
  QString UserDir(const QString& key) const override { return Dirs.value(key); }
  QMap<QString, QString> Dirs;
};

class NewTaskWizardTest : public TEditorFixture {
 protected:
  // Only docs and music exist on disk; a test that names another path gets a missing folder unless
  // it creates one. The body runs after the members are built, so own is ready here.
  NewTaskWizardTest() {
    QDir().mkpath(Path("docs"));
    QDir().mkpath(Path("music"));
    own.Env().DocumentsFolder = Path("docs");
  }
  QString Path(const QString& rel) const { return dir.filePath(rel); }
  // A wizard prepared at 13:37 with the proposed destination dest.
  void Prepare(const QString& dest) {
    // All other answers keep their defaults; the time becomes 817 minutes after midnight.
    TNewTaskAnswers in;
    in.TargetDir = dest;
    wizard.Prepare(in, 13 * 60 + 37);
  }
  // Jumps to a step without running the checks of the steps before it.
  void At(TWizardStep step) { wizard.State.Step = step; }

  // The order of these members matters: own is built from state, and wizard from own and folders,
  // so each must be declared before its user.
  TProgramState state = ProgramState();
  TEditorSession own{task, ui, services, state};
  TFakeUserFolders folders;
  int freeSlot = 4;
  std::optional<QString> saveName;
  // Both callbacks capture this, so a test may change freeSlot or saveName after the wizard
  // exists. An unset saveName acts as a cancelled save dialog.
  TNewTaskWizard wizard{own, folders, [this] { return freeSlot; },
                        [this](QString& name) {
                          if (!saveName) return false;
                          name = *saveName;
                          return true;
                        }};
};

TEST_F(NewTaskWizardTest, ThePreparedChoicesComeBackAsTheEditorsAnswers) {
  // CompMode 0 gives no compression, 2 gives gz and 1 gives zip; the numbers do not follow the
  // order of the flags.
  const struct {
    int compMode;
    bool gz, zip;
  } presets[] = {{0, false, false}, {2, true, false}, {1, false, true}};
  for (const auto& p : presets) {
    TProgramState preset = ProgramState();
    preset.ProgramSettings.CopySettings.CompMode = p.compMode;
    TEditorSession other(task, ui, services, preset);
    // The slot and save callbacks stay empty, because this loop uses Prepare and Answers but
    // neither schedules nor finishes.
    TNewTaskWizard w(other, folders, {}, {});
    TNewTaskAnswers in;
    in.TargetDir = "/mnt/b";
    in.FtpSettings.Host = "ftp.example";
    w.Prepare(in, 600);
    const TNewTaskAnswers a = w.Answers();
    EXPECT_EQ(a.GzComp, p.gz) << p.compMode;
    EXPECT_EQ(a.ZipComp, p.zip) << p.compMode;
    EXPECT_EQ(a.TargetDir, "/mnt/b");
    // A host in the answers does not by itself make the task an FTP one; it is only kept in
    // FtpPar, with "Backup" filled in as the directory.
    EXPECT_FALSE(a.FtpTarget);
    EXPECT_EQ(w.State.FtpPar.Directory, "Backup");
    EXPECT_EQ(w.State.FtpPar.Host, "ftp.example");
    EXPECT_EQ(a.AutoNr, -1);
    EXPECT_EQ(a.AutoMode, 0);
    // The time is handed over as a fraction of a day: 600 of 1440 minutes is about 0.417.
    EXPECT_DOUBLE_EQ(a.AutoTime, 600 / 1440.0);
    EXPECT_EQ(a.AutoDays, 0x7fU);
  }
  Prepare("/mnt/b");
  // The first five of the twelve user folders are ticked from the start.
  EXPECT_EQ(
      QList<bool>(wizard.State.UserFolders.begin(), wizard.State.UserFolders.end()),
      (QList<bool>{true, true, true, true, true, false, false, false, false, false, false, false}));
  TWizardState& s = wizard.State;
  s.Dirs = {"/a b", "/c,d", "/e"};
  s.Zip = true;
  s.ZipMode = 5;
  s.ZipName = "<root directory>";
  // Entries with a space or a comma are quoted in the list, while the plain /e is not.
  EXPECT_EQ(wizard.Answers().DirList, "\"/a b\",\"/c,d\",/e");
  EXPECT_EQ(wizard.Answers().TargetMode, 5);
  EXPECT_EQ(wizard.Answers().ZipName, "");  // the root-directory layout names its archives
  EXPECT_FALSE(wizard.Answers().ZipComp || wizard.Answers().GzComp);
  s.ZipMode = 6;
  s.ZipName = "all";
  EXPECT_EQ(wizard.Answers().ZipName, "all");
  // ZipMode counts only while Zip is on. With it off, TargetMode comes from SeparateMode and the
  // name is left out, although State still holds "all".
  s.Zip = false;
  s.SeparateMode = 3;
  EXPECT_EQ(wizard.Answers().TargetMode, 3);
  EXPECT_EQ(wizard.Answers().ZipName, "");
}

TEST_F(NewTaskWizardTest, TheDestinationStepAsksForAFolderAndAboutRoots) {
  Prepare("");
  // The start opens the folder dialog for an empty destination; a root gets "Backup".
  ui.Expect({"Folder", "Select destination directory||", {}, true, "/"});
  // The dialog returns "/", which the wizard extends to "/Backup" before it shows the destination
  // step.
  EXPECT_TRUE(wizard.Next());
  EXPECT_EQ(wizard.State.Step, TWizardStep::wsDestination);
  EXPECT_EQ(wizard.State.TargetDir, "/Backup");

  // On the destination step itself an empty folder brings a message, not the folder dialog again.
  wizard.State.TargetDir.clear();
  ui.Expect({"Message", "Please select a destination directory for your backup!", kNext});
  EXPECT_FALSE(wizard.Next());

  // A root typed by hand asks; only Yes goes on.
  wizard.State.TargetDir = "/";
  ui.Expect({"Ask", "", kNext, false});
  EXPECT_FALSE(wizard.Next());
  EXPECT_EQ(wizard.State.Step, TWizardStep::wsDestination);
  ui.Expect({"Ask", "", kNext, true});
  EXPECT_TRUE(wizard.Next());
  EXPECT_EQ(wizard.State.Step, TWizardStep::wsSources);

  // An FTP server without a folder asks as well; the cancelled FTP dialog goes local.
  At(TWizardStep::wsDestination);
  wizard.State.FtpPar.Host = "h";
  wizard.SetFtp(true, true);
  EXPECT_TRUE(wizard.State.Ftp);  // a server was already set: no dialog
  wizard.State.FtpPar.Directory.clear();
  ui.Expect({"Ask", "", kNext, false});
  EXPECT_FALSE(wizard.Next());
  ui.Expect({"Ftp", "", {}, false});
  EXPECT_FALSE(wizard.EditFtp());
  EXPECT_FALSE(wizard.State.Ftp);
}

TEST_F(NewTaskWizardTest, SourcesComeFromDialogsAndUserFoldersAndMayNotHoldTheDestination) {
  // The destination lies inside docs, which becomes a source below; this sets up the overlap
  // refused further down.
  Prepare(Path("docs/backup"));
  At(TWizardStep::wsSources);
  folders.Dirs = {{"DOCUMENTS", Path("docs")},
                  {"MUSIC", Path("music")},
                  {"PICTURES", Path("gone")},
                  {"HOME", Path("home")}};
  // Folders the desktop does not know are offered where the home folder has them.
  QDir().mkpath(Path("home/Favorites"));
  // Folder 3 is offered because its key is known, even though the path does not exist. Folder 7
  // has neither a key nor a folder under home, and 8 is found as home/Favorites.
  EXPECT_TRUE(wizard.UserFolderOffered(3));
  EXPECT_FALSE(wizard.UserFolderOffered(7));
  EXPECT_TRUE(wizard.UserFolderOffered(8));
  wizard.State.UserFolders.fill(false);
  // Of the five ticked folders three are added: 3 brings the message, and 7 is passed over without
  // one.
  for (const int i : {0, 2, 3, 7, 8}) wizard.State.UserFolders[static_cast<size_t>(i)] = true;
  const TUiAnchor users{"btUserDirs", TAnchorCorner::BottomLeft};
  ui.Expect({"Message", "Directory for \"Pictures\" not found!", users});
  wizard.AddUserFolders();
  EXPECT_EQ(wizard.State.Dirs, (QStringList{Path("docs"), Path("music"), Path("home/Favorites")}));

  // Several folders come from one dialog; a folder already listed is not added again.
  ui.Expect({"Folders",
             "Select directory to be backed up|" + Path("docs") + "|",
             {},
             true,
             Path("music") + "\n" + Path("video")});
  // The dialog returns two paths separated by a newline. Music is already listed, so the count
  // goes from 3 to 4, yet LastPath takes music, the first path returned.
  EXPECT_TRUE(wizard.PickDirectory());
  EXPECT_EQ(wizard.State.Dirs.size(), 4);
  EXPECT_EQ(wizard.State.Dirs.last(), Path("video"));
  EXPECT_EQ(wizard.State.LastPath, Path("music"));

  ui.Expect(
      {"Message", "Overlapping of source and destination directories is not allowed!", kNext});
  EXPECT_FALSE(wizard.Next());
  // "docs2" begins with the text "docs", so a bare prefix comparison would wrongly report an
  // overlap here.
  wizard.State.TargetDir = Path("docs2/backup");  // beside, not inside
  EXPECT_TRUE(wizard.Next());

  At(TWizardStep::wsSources);
  ui.Expect({"Ask",
             "Remove selected directories from list?",
             {"btRemove", TAnchorCorner::BottomLeft},
             false});
  EXPECT_FALSE(wizard.RemoveDirs({0, 1}));
  ui.Expect({"Ask", "", {"btRemove", TAnchorCorner::BottomLeft}, true});
  // All four rows go at once, which leaves the empty list that Next then refuses.
  EXPECT_TRUE(wizard.RemoveDirs({0, 1, 2, 3}));
  ui.Expect({"Message", "You must select at least one directory for backup!", kNext});
  EXPECT_FALSE(wizard.Next());
}

TEST_F(NewTaskWizardTest, TheMethodStepChecksFallsBackAndAsksForThePassword) {
  Prepare("/Backup");
  At(TWizardStep::wsMethod);
  // The second source lies on a volume-label drive. Mode 3 is refused for this pair and falls back
  // to 0, and the step does not change.
  wizard.State.Dirs = {"/home/u/docs", ":USB:/old/docs"};
  wizard.State.SeparateMode = 3;
  ui.Expect({"Message", "", kNext});
  EXPECT_FALSE(wizard.Next());
  EXPECT_EQ(wizard.State.SeparateMode, 0);
  EXPECT_EQ(wizard.State.Step, TWizardStep::wsMethod);

  // A destination directly on the sources' drive needs separate drive folders.
  wizard.State.Dirs = {"/home/u/docs"};
  wizard.State.SeparateMode = 1;
  ui.Expect(
      {"Message",
       "Your destination is the root directory of the source drive!\r\nSelect another destination "
       "path or the backup method \"Separate directories for drives\"!",
       kNext});
  EXPECT_FALSE(wizard.Next());

  wizard.State.TargetDir = "/mnt/usb/Backup";
  wizard.State.Zip = true;
  // Mode 5 puts a fixed text into the name. Switching to 4 must clear it, or it would pass as a
  // real archive name.
  wizard.SetZipMode(5);
  EXPECT_EQ(wizard.State.ZipName, "<root directory>");
  wizard.SetZipMode(4);
  EXPECT_EQ(wizard.State.ZipName, "");
  ui.Expect({"Message", "No name specified for zip archive!", kNext});
  EXPECT_FALSE(wizard.Next());

  wizard.State.ZipName = "docs";
  wizard.State.Encrypt = true;
  // The minimum length reaches the password dialog as the part after the bar.
  state.ProgramSettings.OtherSettings.MinPwdLength = 8;
  ui.Expect({"NewPassword", "File encryption|8", kNext, true, "s3cret-pw"});
  EXPECT_TRUE(wizard.Next());
  EXPECT_EQ(wizard.State.Step, TWizardStep::wsSchedule);
  EXPECT_EQ(wizard.Answers().EncPwd, "s3cret-pw");
  // A cancelled password dialog leaves the task without a fixed password.
  At(TWizardStep::wsMethod);
  // Passing the step again replaces the earlier password, so "s3cret-pw" does not survive the
  // cancelled dialog.
  ui.Expect({"NewPassword", "", kNext, false});
  EXPECT_TRUE(wizard.Next());
  EXPECT_EQ(wizard.Answers().EncPwd, "");
}

TEST_F(NewTaskWizardTest, TheScheduleTakesAFreeSlotAndDoneNeedsAFileName) {
  Prepare("/mnt/b");
  At(TWizardStep::wsSchedule);
  // Switching the schedule on takes the slot from the callback and the time given to Prepare.
  EXPECT_TRUE(wizard.SetScheduled(true));
  EXPECT_EQ(wizard.State.AutoNr, 4);
  EXPECT_EQ(wizard.State.AutoMode, 3);
  EXPECT_EQ(wizard.State.AutoMinutes, 13 * 60 + 37);
  EXPECT_TRUE(wizard.State.Resume);
  // Mode 4 replaces the time with 8:00, which is 480 minutes, and mode 5 cuts the days to the
  // lowest bit.
  wizard.SetAutoMode(4);
  EXPECT_EQ(wizard.State.AutoMinutes, 8 * 60);
  EXPECT_FALSE(wizard.State.Resume);
  wizard.SetAutoMode(5);
  EXPECT_EQ(wizard.State.AutoDays, 0x01U);
  EXPECT_TRUE(wizard.SetScheduled(false));
  EXPECT_EQ(wizard.State.AutoNr, -1);
  EXPECT_EQ(wizard.State.AutoMode, 0);

  // A slot of -1 means none is free, so the schedule stays off.
  freeSlot = -1;
  ui.Expect({"Message",
             "The maximum number of 16 backup schedules is exceeded!",
             {"rbSchedule", TAnchorCorner::BottomLeft}});
  EXPECT_FALSE(wizard.SetScheduled(true));
  EXPECT_FALSE(wizard.State.Scheduled);
  EXPECT_EQ(wizard.Answers().AutoNr, -1);

  // Done with the save dialog cancelled stays on the step.
  EXPECT_FALSE(wizard.Next());
  EXPECT_EQ(wizard.State.Step, TWizardStep::wsSchedule);
  // Next runs on the same step again, and now the callback supplies a name.
  saveName = "/t/new.buj";
  EXPECT_TRUE(wizard.Next());
  EXPECT_EQ(wizard.Answers().NewTaskName, "/t/new.buj");
}

}  // namespace
