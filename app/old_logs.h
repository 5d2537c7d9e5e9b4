#pragma once
// Deletion of old task logs: the "*.log" files of one folder whose last write lies
// before a limit chosen as a fixed date or an age. Used by the log menu and, when the
// user asked for it, once at program start. Thread-safe (touches only the folder).
#include <QString>

#include "foundation/date_time.h"
#include "foundation/settings_types.h"

class IFileSystem;

// The instant before which logs count as old: now minus Count days (Mode 1), weeks
// (2), calendar months (3) or years (4); any other Mode takes the selection's Date.
TDateTime OldLogsLimit(const TDateSelection& sel, TDateTime now);

// A folder that old-log deletion never touches, whatever the settings say: "/", the
// home folder and the system's own folders. folder is canonical (links resolved), home
// likewise; neither has a trailing "/" (except "/" itself).
bool IsRefusedLogFolder(const QString& folder, const QString& home);

// Deletes the "*.log" files (hidden and read-only ones too) directly in logDir whose
// last write lies before OldLogsLimit(sel, now); subfolders and symbolic links are left
// alone, and a refused folder (IsRefusedLogFolder after resolving links) or a missing
// one gives 0. Returns the number of files deleted; a file that cannot be deleted
// stays and is not counted. The files are deleted on disk.
int DeleteOldLogs(IFileSystem& disk, const QString& logDir, const TDateSelection& sel,
                  TDateTime now);

// The deletion that program start runs: only when the selection is marked for start
// (Auto 2) and its Mode is an age (1 to 4). A stored Mode outside 1..4 is read back
// as a fixed date of today, which would delete nearly every log, so it counts as off.
int DeleteOldLogsAtStart(IFileSystem& disk, const QString& logDir, const TDateSelection& sel,
                         TDateTime now);

// The selection the log menu's "Delete old log files ..." offers: the stored one with
// its Date preset by Mode (1 a week ago, 2 four weeks ago, 4 a year ago, any other
// six months ago), so that switching to a fixed date starts near the stored age.
TDateSelection OldLogsDialogPreset(const TDateSelection& stored, TDateTime now);
// "No files deleted", "1 file deleted" or "%u files deleted".
QString DeletedLogsText(int count);
