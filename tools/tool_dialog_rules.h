#pragma once
// The decisions of the restore, verify and clean-up dialogs, apart from their
// widgets: which controls a mode leaves visible and enabled, the captions that follow
// the clean-up's subject, the start's refusals with their messages, how the age unit
// list moves the age mode, the texts of the security-copy groups, and what the
// question about a changed task leads to. Pure; any thread.
#include <QString>

#include "foundation/settings_types.h"

// The controls of the restore dialog that follow the restore mode, the source kind,
// the source's file system and the overwrite mode.
struct TRestoreDialogControls {
  bool ZipModesEnabled = true;   // "Zip archives per directory", "Single zip archive"
  bool FtpEnabled = true;        // "FTP server directory"
  bool OriginChoices = true;     // "Source directory" / "Selected directory"
  bool UnpackVisible = true;     // "Uncompress:", "gz/gze", "zip files"
  bool SyncVisible = true;       // "Synchronize"
  bool SecGroupVisible = true;   // the security-copy group
  bool NoDecryptVisible = true;  // "No decryption of *.enc files"
  bool Permissions = true;       // "File permissions"
  bool AltStreams = true;        // "Alternate data streams"
  bool Summaries = false;        // "Document summaries"
  bool CreationTime = true;      // "Creation time"
  bool Junctions = true;         // "Junctions"
  bool TimeCompare = true;       // the time-comparison button
  bool ZipPicture = false;       // the source button shows an archive, else a folder
};
TRestoreDialogControls RestoreControlStates(int restoreMode, bool ftp, TFileSystem sourceType,
                                            int overwrite);

// The controls of the verify dialog that follow the verify mode and the location kind.
struct TVerifyDialogControls {
  bool ZipModesEnabled = true;
  bool FtpEnabled = true;
  bool OriginChoices = true;
  bool UnCompressVisible = true;  // "Examine compressed single files"
  bool NoDecryptVisible = true;   // "No decryption of *.enc files"
  bool SecGroupVisible = true;    // "Exclude security copies from verification"
  bool ZipPicture = false;
};
TVerifyDialogControls VerifyControlStates(int verifyMode, bool ftp);

// The controls and captions of the clean-up dialog that follow the subject, the folder
// kind, the security-copy age option and "Retain empty directories".
struct TCleanupDialogControls {
  QString AgeTitle;      // "Age of files" / "Age of root directories"
  QString FilterTitle;   // "Filter for filenames" / "Filter for directories"
  QString FilterHint;    // "Delete files" / "Delete root directories"
  QString StartCaption;  // "Show and delete\r\nselected files" / "... directories"
  QString SecTitle;      // "Preserve security copies" / "Delete security copies"
  QString SecHint;
  bool AgeVisible = true;
  bool TypesVisible = true;
  bool OptionsVisible = true;  // the option pages and "Retain empty directories"
  bool SyncPage = true;        // the synchronisation page ("Files" only)
  bool SecAgePage = false;     // "Delete security copies older than" ("Only security backups")
  bool SecGroupVisible = true;
  bool RecycleVisible = true;    // "Use Recycle Bin"
  bool FreeSpaceVisible = true;  // the free-space target
  bool RetainRootEnabled = true;
  bool RetainRootForced = false;  // checked because "Retain empty directories" is
};
TCleanupDialogControls CleanupControlStates(int subject, bool ftp, bool secAgeOn,
                                            bool retainEmptyDirs);
// Whether the type field and its button take input for the types mode.
bool CleanupTypeFieldEnabled(int typesMode);

// The message that refuses a start from the dialog, empty when the start may go on.
QString RestoreStartRefusal(bool ftp, const QString& source, bool origin, const QString& dest);
QString VerifyStartRefusal(bool ftp, const QString& location, bool origin,
                           const QString& reference);
QString CleanupStartRefusal(bool ftp, const QString& folder);

// What the age controls show: a kind and, for "older than" and "newer than", the unit
// (0 days, 1 weeks, 2 months, 3 years). Restore and verify know modes 0-11, the
// clean-up 0 all, 1-4 older than N days/weeks/months/years, 5 before, 6 since.
enum class TAgeKindChoice { All = 0, Before = 1, Since = 2, OnDate = 3, Older = 4, Newer = 5 };
struct TAgeChoice {
  TAgeKindChoice Kind = TAgeKindChoice::All;
  int Unit = 0;
};
TAgeChoice AgeChoiceOf(int mode, bool cleanup);
int AgeModeOf(const TAgeChoice& choice, bool cleanup);

// The unit (0-3) of an age mode 3-10; 0 for the others.
int AgeUnitOf(int mode);

// The text of one kind of security copies in a group: noneText ("Ignore", "none")
// without a selection, else a line "Directories with prefix ..." and one "Files with
// suffix ..." for what is selected.
QString SecSelectionText(const TSecSettings& sec, const QString& noneText);

// The question about a changed task: "Save changed task to "file"?" or, without a
// file, saveTitle + "?".
QString SaveChangesQuestion(const QString& taskFile, const QString& saveTitle);

// What the answer to the question about a changed task leads to.
enum class TSaveAnswer { Yes, No, Cancel };
struct TSaveQuery {
  int Result = 0;          // 0 go on, 1 go on without a task, 2 stop
  bool Save = false;       // write the named task
  bool SaveAs = false;     // ask for a name and write
  bool MarkSaved = false;  // drop the changes of the named task
};
// Nothing is asked (Result 0) unless status is esChanged.
TSaveQuery SaveQueryFor(TEditStatus status, bool named, TSaveAnswer answer);
