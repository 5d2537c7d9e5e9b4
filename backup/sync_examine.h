#pragma once
// The examination of the files of one destination folder during a synchronisation,
// the same on a local disk and on an FTP server: each file (a link counts as a file;
// a server reports none) is decided against the source listing by the same rules
// (sync_decision.h), logged at level 3, and what goes is handed to the destination's
// own removal. Counts into the pass; the status shows the run's deletions so far and
// the step progress the share of the folder entry's files examined. Stops between
// files once the run is stopped. UI thread only, like the run.
#include <QString>
#include <functional>

#include "backup/sync_decision.h"
#include "backup/sync_folder_pass.h"

class TBackupRun;

// What differs between the destinations.
struct TSyncFileExamination {
  // The level-3 line of each examined file, with "%s" for its path.
  QString ExaminedText;
  // The selection rules of the destination.
  TSyncSelect Select;
  // Removes a file that goes, or keeps it as a synchronisation copy: true when done
  // (it then counts as removed), false after its error line.
  std::function<bool(const TSyncEntry& dest, const TSyncVerdict& verdict)> Take;
};

// Examines the files of pass.Dest; pass.Sources and pass.Folder must be set.
void ExamineSyncFiles(TBackupRun& run, TSyncFolderPass& pass, const TSyncFileExamination& how);
