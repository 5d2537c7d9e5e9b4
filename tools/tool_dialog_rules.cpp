/*
 * Turns the state of the restore, verify and clean-up dialogs into plain values: control flags,
 * captions, refusal messages, age modes and the steps after a save question. Each function works
 * from its arguments and keeps nothing between calls. AgeChoiceOf and AgeModeOf undo each other
 * for the modes a dialog knows, with AgeUnitOf supplying the unit for restore and verify, so a
 * change to the numbering has to be made in all of them.
 */
#include "tools/tool_dialog_rules.h"

#include "foundation/safe_format.h"
#include "foundation/translate.h"
#include "tools/cleanup_task.h"
#include "tools/restore_task.h"
#include "tools/verify_task.h"

TRestoreDialogControls RestoreControlStates(int restoreMode, bool ftp, TFileSystem sourceType,
                                            int overwrite) {
  TRestoreDialogControls c;
  const bool separate = restoreMode == kRestoreSeparateFiles;
  // Local separate files are the only backups whose files carry their own metadata.
  const bool local = separate && !ftp;
  // The FAT family keeps neither permissions, extended attributes nor links.
  const bool fat = sourceType == TFileSystem::fsFat || sourceType == TFileSystem::fsExtFat;
  // FTP and the zip modes shut each other out: an FTP source disables the zip choices, and a zip
  // mode disables the FTP choice.
  c.ZipModesEnabled = !ftp;
  c.FtpEnabled = separate;
  c.OriginChoices = restoreMode != kRestoreSingleZip;
  c.UnpackVisible = separate;
  c.SyncVisible = separate && !ftp;
  c.SecGroupVisible = local;
  c.NoDecryptVisible = local;
  c.Permissions = local && !fat;
  c.AltStreams = local && !fat;
  c.Summaries = local && sourceType == TFileSystem::fsNtfs;
  c.CreationTime = local;
  // Junctions do not need a local source, unlike permissions: separate files over FTP keep them
  // unless the file system is of the FAT family.
  c.Junctions = separate && !fat;
  c.TimeCompare = overwrite == kOverwriteOlder;
  c.ZipPicture = !separate;
  return c;
}

TVerifyDialogControls VerifyControlStates(int verifyMode, bool ftp) {
  TVerifyDialogControls c;
  const bool separate = verifyMode == kVerifySeparateFiles;
  c.ZipModesEnabled = !ftp;
  c.FtpEnabled = separate;
  c.OriginChoices = verifyMode != kVerifySingleZip;
  c.UnCompressVisible = separate;
  // Stays for an FTP location, while the security-copy group below needs a local one.
  c.NoDecryptVisible = separate;
  c.SecGroupVisible = separate && !ftp;
  c.ZipPicture = !separate;
  return c;
}

TCleanupDialogControls CleanupControlStates(int subject, bool ftp, bool secAgeOn,
                                            bool retainEmptyDirs) {
  TCleanupDialogControls c;
  const bool roots = subject == kCleanRootDirs;
  const bool secCopies = subject == kCleanSecurityCopies;
  c.AgeTitle = Tr(roots ? "Age of root directories" : "Age of files");
  c.FilterTitle = Tr(roots ? "Filter for directories" : "Filter for filenames");
  c.FilterHint = Tr(roots ? "Delete root directories" : "Delete files");
  c.StartCaption =
      Tr(roots ? "Show and delete\r\nselected directories" : "Show and delete\r\nselected files");
  c.SecTitle = Tr(secCopies ? "Delete security copies" : "Preserve security copies");
  c.SecHint = Tr(
      secCopies ? "Settings to select security copies created at backup and/or synchronization"
                : "Settings to exclude security copies created at backup and/or synchronization");
  c.TypesVisible = !roots;
  c.OptionsVisible = !roots;
  c.SyncPage = subject == kCleanFiles;
  c.SecAgePage = secCopies;
  // Security copies dated older than the limit are taken whatever their age.
  c.AgeVisible = !(secCopies && secAgeOn);
  // An FTP folder loses the group when files are cleaned, but keeps it when security copies are
  // the subject, since the group then selects what is deleted.
  c.SecGroupVisible = !roots && (!ftp || secCopies);
  c.RecycleVisible = !ftp;
  c.FreeSpaceVisible = !ftp;
  // The two flags are opposites: the box is either checked and locked or left to the user.
  c.RetainRootForced = retainEmptyDirs;
  c.RetainRootEnabled = !retainEmptyDirs;
  return c;
}

bool CleanupTypeFieldEnabled(int typesMode) { return typesMode != kTypesAll; }

QString RestoreStartRefusal(bool ftp, const QString& source, bool origin, const QString& dest) {
  if (ftp) return QString();
  // Blanks count as no path. The source is tested first, so with both paths missing its message is
  // the one shown.
  if (source.trimmed().isEmpty())
    return Tr("Please select the location from which to restore files!");
  if (!origin && dest.trimmed().isEmpty())
    return Tr("Please specify the directory you want to restore");
  return QString();
}

QString VerifyStartRefusal(bool ftp, const QString& location, bool origin,
                           const QString& reference) {
  if (ftp) return QString();
  if (location.trimmed().isEmpty()) return Tr("Please specify the directory to be verified!");
  if (!origin && reference.trimmed().isEmpty())
    return Tr("Please specify the directory used for verification!");
  return QString();
}

QString CleanupStartRefusal(bool ftp, const QString& folder) {
  return !ftp && folder.trimmed().isEmpty() ? Tr("No directory specified!") : QString();
}

TAgeChoice AgeChoiceOf(int mode, bool cleanup) {
  using K = TAgeKindChoice;
  if (cleanup) {
    // Clean-up modes 1 to 4 are units 0 to 3, so mode 3 gives unit 2, months.
    if (mode >= 1 && mode <= 4) return {K::Older, mode - 1};
    return {mode == kCleanAgeBefore ? K::Before : mode == kCleanAgeSince ? K::Since : K::All, 0};
  }
  // Two modes share each unit, the odd one older and the even one newer: 6 is Newer with unit (6 -
  // 3) / 2 = 1, weeks.
  if (mode >= 3 && mode <= 10) return {mode % 2 == 1 ? K::Older : K::Newer, AgeUnitOf(mode)};
  return {mode == 1 ? K::Before : mode == 2 ? K::Since : mode == 11 ? K::OnDate : K::All, 0};
}

int AgeModeOf(const TAgeChoice& choice, bool cleanup) {
  using K = TAgeKindChoice;
  // Keeps a unit outside the list, such as -1 for no selection, from producing a mode of another
  // kind.
  const int unit = qBound(0, choice.Unit, 3);
  switch (choice.Kind) {
    case K::Before:
      return cleanup ? kCleanAgeBefore : 1;
    case K::Since:
      return cleanup ? kCleanAgeSince : 2;
    case K::OnDate:
      // The clean-up numbering has no mode for a single day or for newer files, so both kinds
      // become "all" there.
      return cleanup ? kCleanAgeAll : 11;
    case K::Older:
      // Months, unit 2, give 2 + 1 = 3 for the clean-up and 2 * 2 + 3 = 7 otherwise.
      return cleanup ? unit + 1 : unit * 2 + 3;
    case K::Newer:
      return cleanup ? kCleanAgeAll : unit * 2 + 4;
    case K::All:
      break;
  }
  return 0;
}

int AgeUnitOf(int mode) { return mode >= 3 && mode <= 10 ? (mode - 3) / 2 : 0; }

QString SecSelectionText(const TSecSettings& sec, const QString& noneText) {
  QStringList lines;
  if (sec.Selection.contains(TSecSelection::ssDirs))
    lines << SafeFormat(Tr("%s with prefix \"%s\""), Tr("Directories"), sec.DirPrefix);
  if (sec.Selection.contains(TSecSelection::ssFiles))
    lines << SafeFormat(Tr("Files with suffix \"%s\""), sec.FileSuffix);
  return lines.isEmpty() ? noneText : lines.join(QStringLiteral("\r\n"));
}

QString SaveChangesQuestion(const QString& taskFile, const QString& saveTitle) {
  return taskFile.isEmpty() ? saveTitle + QStringLiteral("?")
                            : SafeFormat(Tr("Save changed task to \"%s\"?"), taskFile);
}

TSaveQuery SaveQueryFor(TEditStatus status, bool named, TSaveAnswer answer) {
  TSaveQuery q;
  // An unchanged task returns the defaults whatever the answer, even Cancel: go on and write
  // nothing.
  if (status != TEditStatus::esChanged) return q;
  switch (answer) {
    case TSaveAnswer::Cancel:
      q.Result = 2;
      break;
    case TSaveAnswer::Yes:
      // Result stays 0 on Yes; the name decides between writing at once and asking for a file.
      q.Save = named;
      q.SaveAs = !named;
      break;
    case TSaveAnswer::No:
      // Without a file there is no saved task to keep, so No goes on without one. A named task
      // stays and loses its changed mark.
      q.Result = named ? 0 : 1;
      q.MarkSaved = named;
      break;
  }
  return q;
}
