#pragma once
// The rules of the security-copy dialogs (editor/widgets/suffix_dialog.h,
// sync_suffix_dialog.h, rest_bak_dialog.h) as pure functions on the dialogs' fields:
// how a record is adjusted when a dialog opens, what the fields show, which controls
// are offered, and what OK makes of the fields (task/sec_naming.h names the
// copies). Any thread.
#include <QString>

#include "foundation/settings_types.h"

// Where the backup goes, as the security-copy dialogs tell apart.
enum class TSecTarget { stLocal = 0, stFtp = 1, stZip = 2 };

// Where security copies go, as the dialogs offer it.
enum class TSecLocation { slOriginal, slSubDir, slSepDir, slRoot };

// The fields of the dialog of security copies made during backups.
struct TBakSecForm {
  QString suffix;     // rename older versions with this suffix
  QString prefix;     // the name of a folder of older versions
  QString dirSuffix;  // shown beside the prefix
  TSecLocation location = TSecLocation::slOriginal;
  bool byDate = false;   // "Separated by backup date" (root only)
  bool byDrive = false;  // "Separated by drive" (root only)
  int maxHist = 1;
  int minHist = 1;
  int ageInWeeks = 0;
  bool operator==(const TBakSecForm&) const = default;
};

// What the backup dialog offers for its fields.
struct TBakSecView {
  bool prefixShown = false;          // any location but the original folder
  bool sepDirOffered = false;        // "Move to separate directory" and the root: not FTP, not zip
  bool ageShown = false;             // not FTP
  bool byDateShown = false;          // location root
  bool byDriveShown = false;         // location root, destination by drives
  bool byDriveEnabled = false;       // not while separated by date
  bool fileGroupsShown = false;      // suffix and history groups: not while separated by date
  bool historyEnabled = false;       // the suffix holds no placeholder
  bool placeholdersShown = false;    // not for a zip archive
  bool placeholdersEnabled = false;  // one version only
  bool fileDateEnabled = false;      // also only where a separate directory is offered
  bool minEnabled = false;           // history and an age above 0
  bool byDateTitle = false;          // the age group reads "Maximum age of backup"
  bool operator==(const TBakSecView&) const = default;
};

// The adjustments made when the backup dialog opens, kept even when it is cancelled:
// FTP knows no folder mode above a subfolder, and a destination not by drives none
// separated by drive.
void AdjustBakSecOnOpen(TSecSettings& bak, TSecTarget target, bool sepDrives);
// The fields of an (adjusted) record: the suffix without the history counter "-#".
TBakSecForm BakSecToForm(const TSecSettings& bak);
TBakSecView BakSecView(const TBakSecForm& form, TSecTarget target, bool sepDrives);
// A location chosen: not separated by date any more, an empty suffix becomes the
// program's backup suffix.
void ChooseBakLocation(TBakSecForm& form, TSecLocation location, const TKvSecCopySettings& program);
// "Separated by backup date" set: separated by drive too, and no suffix.
void SetBakByDate(TBakSecForm& form, bool byDate);
// The minimum number of versions, never above the maximum.
int ClampedMinHist(const TBakSecForm& form);
// OK is refused when this is false: an empty suffix for copies left in their folder,
// or a suffix with a control character or one of " * / : < > ? \ |.
bool IsValidBakSuffix(const TBakSecForm& form);
// The fields into the record as OK does: counters, suffix with "-#" for a history,
// the folder mode and the prefix (an empty one of copies in their folder becomes the
// program's backup prefix).
void BakSecFromForm(const TBakSecForm& form, TSecSettings& bak, const TKvSecCopySettings& program);

// The fields of the dialog of security copies made during synchronisations.
struct TSyncSecForm {
  QString dirPrefix;  // prefix of folders to be deleted (both prefix fields)
  QString dirSuffix;
  QString fileSuffix;
  TSecLocation location = TSecLocation::slOriginal;
  bool byDrive = false;
  bool operator==(const TSyncSecForm&) const = default;
};

// The adjustments made when the synchronisation dialog opens: FTP knows no folder
// mode above a subfolder, and a destination not by drives none separated by drive.
void AdjustSyncSecOnOpen(TSecSettings& sync, bool isFtp, bool sepDrives);
TSyncSecForm SyncSecToForm(const TSecSettings& sync);
// A location chosen: the original folder refills an empty file suffix with the
// program's synchronisation suffix.
void ChooseSyncLocation(TSyncSecForm& form, TSecLocation location,
                        const TKvSecCopySettings& program);
// The fields into the record as OK does.
void SyncSecFromForm(const TSyncSecForm& form, TSecSettings& sync,
                     const TKvSecCopySettings& program);

// The fields of the dialog that tells restore, verify and clean-up how to recognise
// security copies.
struct TRestBakForm {
  bool bakDirs = false, bakFiles = false, syncDirs = false, syncFiles = false;  // "Include"
  QString bakPrefix, bakSuffix, syncPrefix, syncSuffix;
  bool operator==(const TRestBakForm&) const = default;
};

TRestBakForm RestBakToForm(const TSecSettings& bak, const TSecSettings& sync);
// The fields of a backup task file's settings (ReadTaskSecSettings), choices kept.
void ImportRestBakForm(TRestBakForm& form, const QString& taskFile,
                       const TKvSecCopySettings& program);
void RestBakFromForm(const TRestBakForm& form, TSecSettings& bak, TSecSettings& sync);
