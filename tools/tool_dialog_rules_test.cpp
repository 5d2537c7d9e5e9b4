/*
 * Checks the dialog rules through tables of inputs with the full set of expected results, then the
 * settings sections through a real file. The rule tests call functions that need no widgets, so a
 * failing row points straight at one decision. The settings test writes the restore, verify and
 * clean-up sections in one session and reads them in another, starting from default tasks, to tell
 * the values that persist from those that are reset.
 */
#include "tools/tool_dialog_rules.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "foundation/mem_ini_file.h"
#include "platform/testing/qt_printers.h"
#include "tools/cleanup_task.h"
#include "tools/restore_task.h"
#include "tools/task_file_rules.h"
#include "tools/verify_task.h"

namespace {

// The modes are plain numbers here: 0 is separate files, 1 zip archives per folder, 2 a single zip
// archive. The rows vary the file system and the FTP flag for mode 0, since the zip modes switch
// most of the dependent controls off by themselves.
TEST(ToolDialogRules, RestoreControlsFollowModeSourceKindAndFileSystem) {
  struct {
    int mode;
    bool ftp;
    TFileSystem fs;
    int overwrite;
    // zip modes, ftp, origin, unpack, sync, sec group, permissions, summaries, junctions, time
    // button
    std::array<bool, 10> expected;
  } cases[] = {
      {0, false, TFileSystem::fsExt4, 1, {1, 1, 1, 1, 1, 1, 1, 0, 1, 1}},
      {0, false, TFileSystem::fsNtfs, 0, {1, 1, 1, 1, 1, 1, 1, 1, 1, 0}},
      {0, false, TFileSystem::fsFat, 2, {1, 1, 1, 1, 1, 1, 0, 0, 0, 0}},
      {0, true, TFileSystem::fsNotAvail, 1, {0, 1, 1, 1, 0, 0, 0, 0, 1, 1}},
      {1, false, TFileSystem::fsExt4, 1, {1, 0, 1, 0, 0, 0, 0, 0, 0, 1}},
      {2, false, TFileSystem::fsExt4, 1, {1, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
  };
  for (const auto& c : cases) {
    const TRestoreDialogControls r = RestoreControlStates(c.mode, c.ftp, c.fs, c.overwrite);
    // The order must match the columns named above the expected array, because the two arrays are
    // compared by position. In the FAT row, for example, the seventh and ninth entries are
    // permissions and junctions, both off, while the security group in sixth place stays on.
    const std::array<bool, 10> got = {
        r.ZipModesEnabled, r.FtpEnabled,  r.OriginChoices, r.UnpackVisible, r.SyncVisible,
        r.SecGroupVisible, r.Permissions, r.Summaries,     r.Junctions,     r.TimeCompare};
    EXPECT_EQ(got, c.expected) << c.mode << " ftp " << c.ftp << " fs " << static_cast<int>(c.fs);
  }
}

// The second row is the one that separates the two neighbours at the end: over FTP "no decryption"
// stays on and the security group goes off.
TEST(ToolDialogRules, VerifyControlsFollowModeAndLocationKind) {
  struct {
    int mode;
    bool ftp;
    std::array<bool, 6> expected;  // zip modes, ftp, origin, uncompress, no decrypt, sec group
  } cases[] = {
      {0, false, {1, 1, 1, 1, 1, 1}},
      {0, true, {0, 1, 1, 1, 1, 0}},
      {1, false, {1, 0, 1, 0, 0, 0}},
      {2, false, {1, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    const TVerifyDialogControls v = VerifyControlStates(c.mode, c.ftp);
    const std::array<bool, 6> got = {v.ZipModesEnabled,   v.FtpEnabled,       v.OriginChoices,
                                     v.UnCompressVisible, v.NoDecryptVisible, v.SecGroupVisible};
    EXPECT_EQ(got, c.expected) << c.mode << " ftp " << c.ftp;
  }
}

TEST(ToolDialogRules, CleanupControlsFollowTheSubject) {
  // The flags after the subject are FTP, the age option for security copies and "Retain empty
  // directories".
  const TCleanupDialogControls roots = CleanupControlStates(kCleanRootDirs, false, false, false);
  EXPECT_EQ(roots.AgeTitle, "Age of root directories");
  EXPECT_EQ(roots.FilterTitle, "Filter for directories");
  EXPECT_EQ(roots.StartCaption, "Show and delete\r\nselected directories");
  EXPECT_FALSE(roots.TypesVisible || roots.OptionsVisible || roots.SecGroupVisible ||
               roots.SyncPage);

  // The age option is on here but the subject is files, so the age group must stay: the option
  // counts only together with security copies.
  const TCleanupDialogControls files = CleanupControlStates(kCleanFiles, false, true, false);
  EXPECT_EQ(files.StartCaption, "Show and delete\r\nselected files");
  EXPECT_EQ(files.SecTitle, "Preserve security copies");
  EXPECT_TRUE(files.SyncPage && files.AgeVisible && !files.SecAgePage);

  // Dated security copies are taken whatever their age: the age group goes.
  const TCleanupDialogControls sec = CleanupControlStates(kCleanSecurityCopies, true, true, false);
  EXPECT_EQ(sec.SecTitle, "Delete security copies");
  // This call is for an FTP folder, yet the group stays because security copies are the subject.
  // The same folder with files as the subject loses it, as checked below.
  EXPECT_TRUE(sec.SecAgePage && sec.SecGroupVisible);
  EXPECT_FALSE(sec.AgeVisible || sec.SyncPage || sec.RecycleVisible || sec.FreeSpaceVisible);
  // The same subject with the age option off brings the age group back.
  EXPECT_TRUE(CleanupControlStates(kCleanSecurityCopies, false, false, false).AgeVisible);
  EXPECT_FALSE(CleanupControlStates(kCleanFiles, true, false, false).SecGroupVisible);

  // "Retain empty directories" checks and locks "Retain empty root directories".
  const TCleanupDialogControls retained = CleanupControlStates(kCleanFiles, false, false, true);
  EXPECT_TRUE(retained.RetainRootForced);
  EXPECT_FALSE(retained.RetainRootEnabled);
  EXPECT_FALSE(CleanupTypeFieldEnabled(kTypesAll));
  EXPECT_TRUE(CleanupTypeFieldEnabled(kTypesExcept));
}

TEST(ToolDialogRules, TheStartIsRefusedWithTheMessageOfWhatIsMissing) {
  const QString noSource = "Please select the location from which to restore files!";
  const QString noDest = "Please specify the directory you want to restore";
  // The source is a single blank, which must be refused like an empty one.
  EXPECT_EQ(RestoreStartRefusal(false, " ", true, ""), noSource);
  EXPECT_EQ(RestoreStartRefusal(false, "/bk", false, ""), noDest);
  // Restoring to the origin needs no destination, so the empty one passes.
  EXPECT_EQ(RestoreStartRefusal(false, "/bk", true, ""), "");
  // Both paths are empty and still nothing is refused, because an FTP start skips the path checks.
  EXPECT_EQ(RestoreStartRefusal(true, "", false, ""), "");
  EXPECT_EQ(VerifyStartRefusal(false, "", true, ""),
            "Please specify the directory to be verified!");
  EXPECT_EQ(VerifyStartRefusal(false, "/bk", false, ""),
            "Please specify the directory used for verification!");
  EXPECT_EQ(VerifyStartRefusal(false, "/bk", false, "/src"), "");
  EXPECT_EQ(CleanupStartRefusal(false, ""), "No directory specified!");
  EXPECT_EQ(CleanupStartRefusal(true, ""), "");
}

TEST(ToolDialogRules, TheUnitListKeepsTheDirectionOfTheAgeMode) {
  // Each row picks a new unit while the kind comes from the old mode. Mode 5 is Older, and unit 0
  // gives 0 * 2 + 3 = 3; mode 10 is Newer, and unit 2 gives 2 * 2 + 4 = 8. The last row picks the
  // unit that mode 9 already has, so the mode must not move.
  struct {
    int mode, unit, expected;
  } cases[] = {{4, 1, 6}, {3, 1, 5}, {5, 0, 3}, {10, 2, 8}, {9, 3, 9}};
  for (const auto& c : cases)
    EXPECT_EQ(AgeModeOf({AgeChoiceOf(c.mode, false).Kind, c.unit}, false), c.expected)
        << c.mode << " " << c.unit;
  // Every mode comes back from what the controls show.
  for (int mode = 0; mode <= 11; ++mode)
    EXPECT_EQ(AgeModeOf(AgeChoiceOf(mode, false), false), mode);
  // The clean-up has its own numbering, which ends at 6, so it gets a separate round trip.
  for (int mode = 0; mode <= 6; ++mode) EXPECT_EQ(AgeModeOf(AgeChoiceOf(mode, true), true), mode);
  EXPECT_EQ(AgeChoiceOf(6, false).Kind, TAgeKindChoice::Newer);
  EXPECT_EQ(AgeChoiceOf(3, true).Unit, 2);
  EXPECT_EQ(AgeModeOf({TAgeKindChoice::Since, 0}, true), kCleanAgeSince);
  // Modes 6 and 10 lie inside the range that carries a unit, 10 being its upper end. Mode 11, just
  // past it, must give 0 and not (11 - 3) / 2 = 4.
  EXPECT_EQ(AgeUnitOf(6), 1);
  EXPECT_EQ(AgeUnitOf(10), 3);
  EXPECT_EQ(AgeUnitOf(11), 0);
}

TEST(ToolDialogRules, SecurityCopyTextsAndTheQuestionAboutAChangedTask) {
  TSecSettings sec;
  sec.DirPrefix = "$Bak";
  sec.FileSuffix = "bak";
  // Prefix and suffix are set but nothing is selected, so neither may show up in the text.
  EXPECT_EQ(SecSelectionText(sec, "none"), "none");
  sec.Selection = {TSecSelection::ssDirs, TSecSelection::ssFiles};
  EXPECT_EQ(SecSelectionText(sec, "none"),
            "Directories with prefix \"$Bak\"\r\nFiles with suffix \"bak\"");
  EXPECT_EQ(SaveChangesQuestion("/t/a.rsj", "Save restore task"),
            "Save changed task to \"/t/a.rsj\"?");
  // Without a file name the save title itself becomes the question.
  EXPECT_EQ(SaveChangesQuestion("", "Save restore task"), "Save restore task?");

  // The first two rows answer Cancel for a task that is not changed and still expect 0, which
  // shows that the status is tested before the answer. The other rows cover the changed task;
  // Cancel appears only with a name, as the name plays no part in it.
  struct {
    TEditStatus status;
    bool named;
    TSaveAnswer answer;
    int result;
    bool save, saveAs, markSaved;
  } cases[] = {
      {TEditStatus::esNew, false, TSaveAnswer::Cancel, 0, false, false, false},
      {TEditStatus::esSaved, true, TSaveAnswer::Cancel, 0, false, false, false},
      {TEditStatus::esChanged, true, TSaveAnswer::Cancel, 2, false, false, false},
      {TEditStatus::esChanged, true, TSaveAnswer::Yes, 0, true, false, false},
      {TEditStatus::esChanged, false, TSaveAnswer::Yes, 0, false, true, false},
      {TEditStatus::esChanged, true, TSaveAnswer::No, 0, false, false, true},
      {TEditStatus::esChanged, false, TSaveAnswer::No, 1, false, false, false},
  };
  for (const auto& c : cases) {
    const TSaveQuery q = SaveQueryFor(c.status, c.named, c.answer);
    // Comparing all four fields at once also catches a flag that is set in addition to the right
    // one.
    EXPECT_EQ(std::make_tuple(q.Result, q.Save, q.SaveAs, q.MarkSaved),
              std::make_tuple(c.result, c.save, c.saveAs, c.markSaved))
        << static_cast<int>(c.status) << c.named << static_cast<int>(c.answer);
  }
}

// The dialogs' sections of the settings file: what one session writes, the next reads,
// except the values that start afresh.
TEST(ToolDialogSettings, SectionsAndHistoriesComeBackAndSomeValuesStartAfresh) {
  QTemporaryDir dir;
  const QString iniName = dir.filePath("Korvane.ini");
  // A fixed day keeps the defaults that depend on the date the same in each run.
  const QDate today(2026, 3, 4);
  TKvSettings program;
  {
    TMemIniFile ini(iniName);
    // The fields set below differ on purpose in how they come back: source, mode and time
    // difference persist, while overwrite, age mode and drive identifier are written but not taken
    // over on reading.
    TRestoreTask r = DefaultRestoreTask(program, today);
    r.Source = "/bk/set.zip";
    r.RestoreMode = kRestoreSingleZip;
    r.DestDir = "/out";
    r.Overwrite = kOverwriteAll;
    r.AgeMode = 5;
    r.DeltaTime = 7;
    r.DriveIdent = "Lw?";
    WriteRestoreSettings(ini, r, {{"/bk/set.zip", "/old"}, {"/out"}});
    TVerifyTask v = DefaultVerifyTask(program, today, 0);
    v.Source = "/bk";
    v.VerifyMode = kVerifyZipPerFolder;  // not a zip name: read as separate files
    v.Origin = false;
    v.AgeMode = 3;
    WriteVerifySettings(ini, v, {{"/bk"}, {"/ref"}});
    TCleanupTask c = DefaultCleanupTask(program, today);
    c.Subject = kCleanRootDirs;
    c.TimeCount = 0;
    c.SyncMode = kCleanSyncFolder;
    c.TypesMode = kTypesOnly;  // without a list: all types
    c.EmptyRoot = false;
    WriteCleanupSettings(ini, c, {{"/bk"}, {"/sync"}});
    // Has to come before the block ends, since the second half of the test reads the values back
    // from the file.
    ini.UpdateFile();
  }
  // A new object on the same path, so that what is read has gone through the file and not through
  // the writer's memory.
  const TMemIniFile ini(iniName);
  EXPECT_FALSE(ini.ValueExists("Restore", "LogFile"));
  // The identifier did reach the file. The later check that the task does not hold it therefore
  // shows that reading ignores it, not that writing left it out.
  EXPECT_EQ(ini.ReadString("Restore", "DriveId", ""), "Lw?");

  TRestoreTask r = DefaultRestoreTask(program, today);
  TToolHistories rh;
  ReadRestoreSettings(ini, r, rh, program, today);
  EXPECT_EQ(r.Source, "/bk/set.zip");
  // The zip mode survives here because the source names an archive, in contrast to the verify
  // section below.
  EXPECT_EQ(r.RestoreMode, kRestoreSingleZip);
  EXPECT_EQ(r.DeltaTime, 7);
  // The session wrote kOverwriteAll and age mode 5; both start again from their defaults.
  EXPECT_EQ(r.Overwrite, kOverwriteOlder);
  EXPECT_EQ(r.AgeMode, 0);
  EXPECT_NE(r.DriveIdent, "Lw?");
  EXPECT_EQ(rh.Source, QStringList({"/bk/set.zip", "/old"}));
  EXPECT_EQ(rh.Dest, QStringList({"/out"}));

  TVerifyTask v = DefaultVerifyTask(program, today, 0);
  TToolHistories vh;
  ReadVerifySettings(ini, v, vh, program, today);
  EXPECT_EQ(v.VerifyMode, kVerifySeparateFiles);
  // False was written, so this too is a value that starts afresh. The reference folder still comes
  // back through the history list.
  EXPECT_TRUE(v.Origin);
  EXPECT_EQ(v.AgeMode, 0);
  EXPECT_EQ(vh.Dest, QStringList({"/ref"}));

  TCleanupTask c = DefaultCleanupTask(program, today);
  TToolHistories ch;
  ReadCleanupSettings(ini, c, ch, program, today);
  EXPECT_EQ(c.Subject, kCleanRootDirs);
  // The stored count of 0 is raised to 1 on reading.
  EXPECT_EQ(c.TimeCount, 1);
  EXPECT_EQ(c.SyncMode, kCleanSyncOff);
  EXPECT_EQ(c.TypesMode, kTypesAll);
  // EmptyRoot was written as false and SyncMode as kCleanSyncFolder; neither choice carries over,
  // though the synchronisation folder stays in its history.
  EXPECT_TRUE(c.EmptyRoot);
  EXPECT_EQ(ch.Dest, QStringList({"/sync"}));
}

}  // namespace
