/*
 * Checks the rules that carry the settings for kept old copies into the dialogs' form values and
 * back. A test builds settings or a form, edits the form directly or through the Choose and Set
 * functions, and writes it back, with kProgram supplying defaults for empty fields. Forms and
 * settings are locals that one step hands on to the next, so the order of statements within a test
 * counts. No dialog is opened; visible and enabled controls are checked as a view value.
 */
#include "editor/sec_dialog_rules.h"

#include <gtest/gtest.h>

#include "platform/testing/scratch_dir.h"
#include "platform/testing/test_files.h"

namespace {

// All four texts differ, so a check shows which default was used: "$Bak" and "$Sync" replace an
// empty folder prefix, "bak" and "del" an empty suffix.
const TKvSecCopySettings kProgram{QStringLiteral("$Bak"), QStringLiteral("$Sync"),
                                  QStringLiteral("bak"), QStringLiteral("del")};

TSecSettings Bak(TSecDirMode mode, const char* suffix = "bak", int maxHist = 1) {
  TSecSettings s;
  s.DirMode = mode;
  s.DirPrefix = QStringLiteral("old");
  s.FileSuffix = QString::fromLatin1(suffix);
  s.MaxHist = maxHist;
  s.MinHist = 1;
  return s;
}

TEST(SecDialogRules, OpeningAdjustsFolderModesToTheDestination) {
  using M = TSecDirMode;
  // FTP turns sdRootDir, sdSepDir and sdRootDate into sdSubDir even where sepDrives is true. For
  // the other targets sdRootDrive needs sepDrives and otherwise falls back to sdRootDir.
  const struct {
    M mode;
    TSecTarget target;
    bool sepDrives;
    M bak;   // after the backup dialog's adjustment
    M sync;  // after the synchronisation dialog's (FTP = target stFtp)
  } cases[] = {
      {M::sdRootDir, TSecTarget::stFtp, true, M::sdSubDir, M::sdSubDir},
      {M::sdSepDir, TSecTarget::stFtp, true, M::sdSubDir, M::sdSubDir},
      {M::sdRootDate, TSecTarget::stFtp, false, M::sdSubDir, M::sdSubDir},
      {M::sdSubDir, TSecTarget::stFtp, false, M::sdSubDir, M::sdSubDir},
      {M::sdRootDrive, TSecTarget::stLocal, false, M::sdRootDir, M::sdRootDir},
      {M::sdRootDrive, TSecTarget::stLocal, true, M::sdRootDrive, M::sdRootDrive},
      {M::sdRootDrive, TSecTarget::stZip, false, M::sdRootDir, M::sdRootDir},
      {M::sdSepDir, TSecTarget::stZip, false, M::sdSepDir, M::sdSepDir},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode) * 10 + static_cast<int>(c.target));
    // Both functions change their argument in place, so each gets its own copy; a shared one would
    // hand the backup's result to the synchronisation rule.
    TSecSettings bak = Bak(c.mode), sync = Bak(c.mode);
    AdjustBakSecOnOpen(bak, c.target, c.sepDrives);
    AdjustSyncSecOnOpen(sync, c.target == TSecTarget::stFtp, c.sepDrives);
    EXPECT_EQ(bak.DirMode, c.bak);
    EXPECT_EQ(sync.DirMode, c.sync);
  }
}

// The form hides the version marker, and the write-back adds it again by the version count:
// "bak-#" with 3 versions shows "bak" and is stored as "bak-#", while "bak" with 1 version stays
// "bak". Three stored modes share slRoot, so the location alone can't restore them; the form's
// other fields have to make the difference.
TEST(SecDialogRules, BackupSuffixAndModeRoundTrip) {
  const struct {
    TSecSettings in;
    const char* shown;
    TSecLocation location;
    const char* stored;
    TSecDirMode mode;
  } cases[] = {
      {Bak(TSecDirMode::sdNone, "bak-#", 3), "bak", TSecLocation::slOriginal, "bak-#",
       TSecDirMode::sdNone},
      {Bak(TSecDirMode::sdNone, "bak", 1), "bak", TSecLocation::slOriginal, "bak",
       TSecDirMode::sdNone},
      {Bak(TSecDirMode::sdSubDir, "#", 5), "", TSecLocation::slSubDir, "#", TSecDirMode::sdSubDir},
      {Bak(TSecDirMode::sdSepDir, "%bdate%", 1), "%bdate%", TSecLocation::slSepDir, "%bdate%",
       TSecDirMode::sdSepDir},
      {Bak(TSecDirMode::sdRootDrive, "bak", 1), "bak", TSecLocation::slRoot, "bak",
       TSecDirMode::sdRootDrive},
      {Bak(TSecDirMode::sdRootDir, "bak", 1), "bak", TSecLocation::slRoot, "bak",
       TSecDirMode::sdRootDir},
      {Bak(TSecDirMode::sdRootDate, "", 1), "", TSecLocation::slRoot, "", TSecDirMode::sdRootDate},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in.FileSuffix.toStdString());
    const TBakSecForm form = BakSecToForm(c.in);
    EXPECT_EQ(form.suffix, QString::fromLatin1(c.shown));
    EXPECT_EQ(form.location, c.location);
    TSecSettings out = c.in;
    BakSecFromForm(form, out, kProgram);
    EXPECT_EQ(out.FileSuffix, QString::fromLatin1(c.stored));
    EXPECT_EQ(out.DirMode, c.mode);
    EXPECT_EQ(out.DirPrefix, QStringLiteral("old"));
  }
  // A history suffix loses its leading dot; one version keeps what was typed.
  TBakSecForm form = BakSecToForm(Bak(TSecDirMode::sdNone));
  form.suffix = QStringLiteral(".old");
  form.maxHist = 4;
  // What the target held before matters for slOriginal: the "old" of the cases above survives, but
  // these fresh settings have no prefix to keep.
  TSecSettings out;
  BakSecFromForm(form, out, kProgram);
  EXPECT_EQ(out.FileSuffix, QStringLiteral("old-#"));
  EXPECT_EQ(out.DirPrefix, QStringLiteral("$Bak"));  // empty prefix of copies in their folder
  form.maxHist = 1;
  BakSecFromForm(form, out, kProgram);
  EXPECT_EQ(out.FileSuffix, QStringLiteral(".old"));
}

TEST(SecDialogRules, SeparatedByBackupDateGivesRootDateWithoutSuffix) {
  TBakSecForm form = BakSecToForm(Bak(TSecDirMode::sdSubDir, "bak", 1));
  // The location comes before the date, because changing to another location drops the date
  // separation again.
  ChooseBakLocation(form, TSecLocation::slRoot, kProgram);
  SetBakByDate(form, true);
  EXPECT_TRUE(form.byDrive);
  EXPECT_TRUE(form.suffix.isEmpty());
  const TBakSecView v = BakSecView(form, TSecTarget::stLocal, true);
  EXPECT_FALSE(v.fileGroupsShown);
  EXPECT_FALSE(v.byDriveEnabled);
  EXPECT_TRUE(v.byDateTitle);
  // The target starts with sdSubDir and "bak", so both checks pass only if the write-back replaces
  // mode and suffix.
  TSecSettings out = Bak(TSecDirMode::sdSubDir);
  BakSecFromForm(form, out, kProgram);
  EXPECT_EQ(out.DirMode, TSecDirMode::sdRootDate);
  EXPECT_EQ(out.FileSuffix, QString());
  // Another location ends the date separation and refills the suffix.
  ChooseBakLocation(form, TSecLocation::slSubDir, kProgram);
  EXPECT_FALSE(form.byDate);
  EXPECT_EQ(form.suffix, QStringLiteral("bak"));
}

TEST(SecDialogRules, BackupViewFollowsTargetAndFields) {
  TBakSecForm form = BakSecToForm(Bak(TSecDirMode::sdRootDir, "bak", 1));
  const struct {
    TSecTarget target;
    bool sepDrives;
    int maxHist, age;
    const char* suffix;
    // Filled by position: the flags follow the member order of TBakSecView, so swapping two bool
    // members there would change the meaning of the rows without a compile error.
    TBakSecView view;
  } cases[] = {
      {TSecTarget::stLocal,
       true,
       1,
       0,
       "bak",
       {true, true, true, true, true, true, true, true, true, true, true, false, false}},
      {TSecTarget::stFtp,
       false,
       1,
       0,
       "bak",
       {true, false, false, true, false, true, true, true, true, true, false, false, false}},
      {TSecTarget::stZip,
       true,
       3,
       2,
       "bak",
       {true, false, true, true, true, true, true, true, false, false, false, true, false}},
      {TSecTarget::stLocal,
       true,
       3,
       0,
       "b%bdate%",
       {true, true, true, true, true, true, true, false, true, false, false, false, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.target));
    form.maxHist = c.maxHist;
    form.ageInWeeks = c.age;
    form.suffix = QString::fromLatin1(c.suffix);
    EXPECT_EQ(BakSecView(form, c.target, c.sepDrives), c.view);
  }
  // The form still holds the last row's values; with copies beside their originals, the prefix and
  // the date choice disappear even for a local target with sepDrives.
  form.location = TSecLocation::slOriginal;
  EXPECT_FALSE(BakSecView(form, TSecTarget::stLocal, true).prefixShown);
  EXPECT_FALSE(BakSecView(form, TSecTarget::stLocal, true).byDateShown);
  form.minHist = 9;
  form.maxHist = 4;
  EXPECT_EQ(ClampedMinHist(form), 4);
}

TEST(SecDialogRules, InvalidBackupSuffixes) {
  TBakSecForm form;
  // The refused characters are tested in slSubDir, where even an empty suffix is valid, so each
  // refusal comes from the character and not from the location.
  const struct {
    TSecLocation location;
    const char* suffix;
    bool valid;
  } cases[] = {
      {TSecLocation::slOriginal, "", false},    {TSecLocation::slSubDir, "", true},
      {TSecLocation::slOriginal, "bak", true},  {TSecLocation::slOriginal, "%fdate%-x", true},
      {TSecLocation::slSubDir, "a\tb", false},  {TSecLocation::slSubDir, "a/b", false},
      {TSecLocation::slSubDir, "a\\b", false},  {TSecLocation::slSubDir, "a:b", false},
      {TSecLocation::slSubDir, "a*", false},    {TSecLocation::slSubDir, "a?", false},
      {TSecLocation::slSubDir, "\"a\"", false}, {TSecLocation::slSubDir, "<a>", false},
      {TSecLocation::slSubDir, "a|b", false},
  };
  for (const auto& c : cases) {
    form.location = c.location;
    form.suffix = QString::fromLatin1(c.suffix);
    EXPECT_EQ(IsValidBakSuffix(form), c.valid) << c.suffix;
  }
}

TEST(SecDialogRules, SynchronisationFields) {
  TSecSettings sync = Bak(TSecDirMode::sdNone, "", 1);
  TSyncSecForm form = SyncSecToForm(sync);
  ChooseSyncLocation(form, TSecLocation::slSubDir, kProgram);
  EXPECT_EQ(form.fileSuffix, QString());
  ChooseSyncLocation(form, TSecLocation::slOriginal, kProgram);
  EXPECT_EQ(form.fileSuffix, QStringLiteral("del"));
  // Emptied after the choice, so the write-back has to supply the defaults by itself. sync still
  // holds the prefix "old" from Bak, yet ends with "$Sync": the form's empty prefix counts here,
  // not the stored one.
  form.fileSuffix.clear();
  form.dirPrefix.clear();
  form.dirSuffix = QStringLiteral("%bdate%");
  SyncSecFromForm(form, sync, kProgram);
  EXPECT_EQ(sync.FileSuffix, QStringLiteral("del"));  // copies in their folder need a suffix
  EXPECT_EQ(sync.DirPrefix, QStringLiteral("$Sync"));
  EXPECT_EQ(sync.DirSuffix, QStringLiteral("%bdate%"));

  // At the root, byDrive decides between sdRootDrive and sdRootDir, and an empty suffix may stay
  // empty. The leading dot goes although sync keeps one version, where the backup form would store
  // it as typed.
  form.location = TSecLocation::slRoot;
  form.byDrive = true;
  form.fileSuffix = QStringLiteral(".gone");
  SyncSecFromForm(form, sync, kProgram);
  EXPECT_EQ(sync.DirMode, TSecDirMode::sdRootDrive);
  EXPECT_EQ(sync.FileSuffix, QStringLiteral("gone"));
  form.byDrive = false;
  form.fileSuffix.clear();
  SyncSecFromForm(form, sync, kProgram);
  EXPECT_EQ(sync.DirMode, TSecDirMode::sdRootDir);
  EXPECT_EQ(sync.FileSuffix, QString());
  EXPECT_EQ(SyncSecToForm(sync).location, TSecLocation::slRoot);
}

TEST(SecDialogRules, RestoreSelectionAndImport) {
  TSecSettings bak = Bak(TSecDirMode::sdNone), sync = Bak(TSecDirMode::sdNone);
  bak.Selection = {TSecSelection::ssFiles};
  TRestBakForm form = RestBakToForm(bak, sync);
  EXPECT_TRUE(form.bakFiles);
  EXPECT_FALSE(form.bakDirs || form.syncDirs || form.syncFiles);
  // The boxes change before the import, which shows that reading the task file leaves them alone:
  // the selections written at the end are these.
  form.syncDirs = true;
  form.bakFiles = false;

  TScratchDir dir;
  const QString task = dir.path() + QStringLiteral("/daily.buj");
  ASSERT_TRUE(WriteTestFile(task,
                            "[Global]\nBakPrefix=Older\nBakSuffix=old-#3\nSyncPrefix=Gone\n"
                            "SyncSuffix=rm\n"));
  // The folder prefix is joined with the program's suffix, "Older" and "bak" to "Olderbak". A
  // suffix is cut after its marker, "old-#3" to "old-#", and one without a marker, "rm", comes
  // over unchanged.
  ImportRestBakForm(form, task, kProgram);
  EXPECT_EQ(form.bakPrefix, QStringLiteral("Olderbak"));
  EXPECT_EQ(form.bakSuffix, QStringLiteral("old-#"));
  EXPECT_EQ(form.syncPrefix, QStringLiteral("Gonedel"));
  EXPECT_EQ(form.syncSuffix, QStringLiteral("rm"));
  RestBakFromForm(form, bak, sync);
  EXPECT_EQ(bak.Selection, TSecSelections());
  EXPECT_EQ(sync.Selection, TSecSelections{TSecSelection::ssDirs});
  EXPECT_EQ(bak.FileSuffix, QStringLiteral("old-#"));
  EXPECT_EQ(sync.DirPrefix, QStringLiteral("Gonedel"));
}

}  // namespace
