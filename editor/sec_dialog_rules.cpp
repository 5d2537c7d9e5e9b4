/*
 * Carries security-copy settings from a record to a dialog's fields and back. For the backup and
 * synchronisation dialogs the record is adjusted first, then turned into a form, changed by the
 * Choose and Set functions, and written back by the FromForm function. BakSecView derives the
 * state of the controls from the form alone, so it has to be asked again after a change. The
 * restore dialog works on both records at once, without adjustments.
 */
#include "editor/sec_dialog_rules.h"

#include "task/sec_naming.h"

namespace {

// The modes not named here fold into slRoot, so the way back needs more than the location:
// BakSecToForm notes date and drive in flags of their own.
TSecLocation LocationOf(TSecDirMode mode) {
  switch (mode) {
    case TSecDirMode::sdNone:
      return TSecLocation::slOriginal;
    case TSecDirMode::sdSubDir:
      return TSecLocation::slSubDir;
    case TSecDirMode::sdSepDir:
      return TSecLocation::slSepDir;
    default:
      return TSecLocation::slRoot;
  }
}

TSecDirMode ModeOf(TSecLocation location, bool byDrive) {
  switch (location) {
    case TSecLocation::slOriginal:
      return TSecDirMode::sdNone;
    case TSecLocation::slSubDir:
      return TSecDirMode::sdSubDir;
    case TSecLocation::slSepDir:
      return TSecDirMode::sdSepDir;
    default:
      return byDrive ? TSecDirMode::sdRootDrive : TSecDirMode::sdRootDir;
  }
}

// The common adjustments: FTP stops at a subfolder; separated by drive needs drives.
void AdjustOnOpen(TSecSettings& s, bool isFtp, bool sepDrives) {
  // This relies on the declared order of TSecDirMode, where modes after sdSubDir count as above
  // it. Once the mode is lowered for FTP, the drive rule has nothing left to change.
  if (isFtp && s.DirMode > TSecDirMode::sdSubDir) s.DirMode = TSecDirMode::sdSubDir;
  if (!sepDrives && s.DirMode == TSecDirMode::sdRootDrive) s.DirMode = TSecDirMode::sdRootDir;
}

QString WithoutLeadingDot(const QString& s) { return s.startsWith(u'.') ? s.mid(1) : s; }

}  // namespace

void AdjustBakSecOnOpen(TSecSettings& bak, TSecTarget target, bool sepDrives) {
  AdjustOnOpen(bak, target == TSecTarget::stFtp, sepDrives);
}

TBakSecForm BakSecToForm(const TSecSettings& bak) {
  TBakSecForm f;
  f.suffix = bak.FileSuffix;
  // The counter is added again by BakSecFromForm, so "bak-#" shows as "bak" and a bare "#" as
  // empty. The "#" has to go first, since "-" is last only after that. With a single version the
  // suffix is shown as stored.
  if (bak.MaxHist >= 2) {
    if (f.suffix.endsWith(u'#')) f.suffix.chop(1);
    if (f.suffix.endsWith(u'-')) f.suffix.chop(1);
  }
  f.prefix = bak.DirPrefix;
  f.dirSuffix = bak.DirSuffix;
  f.location = LocationOf(bak.DirMode);
  f.byDate = bak.DirMode == TSecDirMode::sdRootDate;
  f.byDrive = bak.DirMode == TSecDirMode::sdRootDrive;
  f.maxHist = bak.MaxHist;
  f.minHist = bak.MinHist;
  f.ageInWeeks = bak.AgeInWeeks;
  return f;
}

TBakSecView BakSecView(const TBakSecForm& f, TSecTarget target, bool sepDrives) {
  TBakSecView v;
  const bool root = f.location == TSecLocation::slRoot;
  v.prefixShown = f.location != TSecLocation::slOriginal;
  v.sepDirOffered = target == TSecTarget::stLocal;
  v.ageShown = target != TSecTarget::stFtp;
  v.byDateShown = root;
  v.byDriveShown = root && sepDrives;
  v.byDriveEnabled = !f.byDate;
  v.fileGroupsShown = !(root && f.byDate);
  // History and placeholders exclude each other: a "%" in the suffix disables the history, and
  // more than one version disables the placeholders.
  v.historyEnabled = !f.suffix.contains(u'%');
  v.placeholdersShown = target != TSecTarget::stZip;
  v.placeholdersEnabled = f.maxHist == 1;
  v.fileDateEnabled = v.placeholdersEnabled && v.sepDirOffered;
  v.minEnabled = f.maxHist > 1 && f.ageInWeeks > 0;
  v.byDateTitle = root && f.byDate;
  return v;
}

void ChooseBakLocation(TBakSecForm& f, TSecLocation location, const TKvSecCopySettings& program) {
  f.location = location;
  f.byDate = false;
  if (f.suffix.isEmpty()) f.suffix = program.BakSuffix;
}

// Clearing the flag only resets byDate: byDrive stays set and the suffix stays empty.
void SetBakByDate(TBakSecForm& f, bool byDate) {
  f.byDate = byDate;
  if (!byDate) return;
  f.byDrive = true;
  f.suffix.clear();
}

int ClampedMinHist(const TBakSecForm& f) { return f.minHist > f.maxHist ? f.maxHist : f.minHist; }

// "%" isn't among the refused characters because placeholders are written with it.
bool IsValidBakSuffix(const TBakSecForm& f) {
  if (f.suffix.isEmpty()) return f.location != TSecLocation::slOriginal;
  for (const QChar c : f.suffix)
    if (c.unicode() < 0x20 || QStringLiteral("\"*/:<>?\\|").contains(c)) return false;
  return true;
}

void BakSecFromForm(const TBakSecForm& f, TSecSettings& bak, const TKvSecCopySettings& program) {
  bak.MaxHist = f.maxHist;
  bak.MinHist = ClampedMinHist(f);
  bak.AgeInWeeks = f.ageInWeeks;
  if (f.maxHist < 2) {
    bak.FileSuffix = f.suffix;
  } else {
    // For a history ".old" is stored as "old-#", and an empty suffix as "#". A single version
    // keeps its leading dot.
    const QString base = WithoutLeadingDot(f.suffix);
    bak.FileSuffix = base.isEmpty() ? QStringLiteral("#") : base + QStringLiteral("-#");
  }
  bak.DirMode = ModeOf(f.location, f.byDrive);
  // This has to follow the suffix and ModeOf, because it overrides both: ModeOf can't return
  // sdRootDate, and copies separated by date carry no suffix, not even the counter.
  if (f.location == TSecLocation::slRoot && f.byDate) {
    bak.DirMode = TSecDirMode::sdRootDate;
    bak.FileSuffix.clear();
  }
  // Copies in their original folder ignore the form's prefix, which BakSecView hides for them; the
  // record keeps its own unless that is empty.
  if (bak.DirMode != TSecDirMode::sdNone)
    bak.DirPrefix = f.prefix;
  else if (bak.DirPrefix.isEmpty())
    bak.DirPrefix = program.BakPrefix;
}

void AdjustSyncSecOnOpen(TSecSettings& sync, bool isFtp, bool sepDrives) {
  AdjustOnOpen(sync, isFtp, sepDrives);
}

// The braces fill TSyncSecForm in its declared order. Its first three fields are all QString, so
// swapping them there would still compile and mix up the texts.
TSyncSecForm SyncSecToForm(const TSecSettings& sync) {
  return {sync.DirPrefix, sync.DirSuffix, sync.FileSuffix, LocationOf(sync.DirMode),
          sync.DirMode == TSecDirMode::sdRootDrive};
}

void ChooseSyncLocation(TSyncSecForm& f, TSecLocation location, const TKvSecCopySettings& program) {
  f.location = location;
  if (location == TSecLocation::slOriginal && f.fileSuffix.isEmpty())
    f.fileSuffix = program.SyncSuffix;
}

void SyncSecFromForm(const TSyncSecForm& f, TSecSettings& sync, const TKvSecCopySettings& program) {
  sync.DirMode = ModeOf(f.location, f.byDrive);
  sync.FileSuffix = WithoutLeadingDot(f.fileSuffix);
  // Tested after the dot is stripped, so a suffix of "." alone counts as empty too. In the other
  // modes an empty suffix is kept, whereas the prefix below gets its default in every mode.
  if (sync.DirMode == TSecDirMode::sdNone && sync.FileSuffix.isEmpty())
    sync.FileSuffix = program.SyncSuffix;
  sync.DirPrefix = f.dirPrefix.isEmpty() ? program.SyncPrefix : f.dirPrefix;
  sync.DirSuffix = f.dirSuffix;
}

TRestBakForm RestBakToForm(const TSecSettings& bak, const TSecSettings& sync) {
  TRestBakForm f;
  f.bakDirs = bak.Selection.contains(TSecSelection::ssDirs);
  f.bakFiles = bak.Selection.contains(TSecSelection::ssFiles);
  f.syncDirs = sync.Selection.contains(TSecSelection::ssDirs);
  f.syncFiles = sync.Selection.contains(TSecSelection::ssFiles);
  f.bakPrefix = bak.DirPrefix;
  f.bakSuffix = bak.FileSuffix;
  f.syncPrefix = sync.DirPrefix;
  f.syncSuffix = sync.FileSuffix;
  return f;
}

void ImportRestBakForm(TRestBakForm& f, const QString& taskFile,
                       const TKvSecCopySettings& program) {
  // Reading into local records leaves the dialog's own settings alone; only the four names are
  // copied, so the include flags stay as chosen.
  TSecSettings bak, sync;
  ReadTaskSecSettings(taskFile, bak, sync, program);
  f.bakPrefix = bak.DirPrefix;
  f.bakSuffix = bak.FileSuffix;
  f.syncPrefix = sync.DirPrefix;
  f.syncSuffix = sync.FileSuffix;
}

void RestBakFromForm(const TRestBakForm& f, TSecSettings& bak, TSecSettings& sync) {
  // Each set is built anew rather than edited, so an unticked kind drops out of the record.
  const auto selection = [](bool dirs, bool files) {
    TSecSelections s;
    if (dirs) s.insert(TSecSelection::ssDirs);
    if (files) s.insert(TSecSelection::ssFiles);
    return s;
  };
  bak.Selection = selection(f.bakDirs, f.bakFiles);
  sync.Selection = selection(f.syncDirs, f.syncFiles);
  bak.DirPrefix = f.bakPrefix;
  bak.FileSuffix = f.bakSuffix;
  sync.DirPrefix = f.syncPrefix;
  sync.FileSuffix = f.syncSuffix;
}
