#pragma once
// The examination of the files of one destination folder during a synchronisation,
// the same on a local disk and on an FTP server: each file (a link counts as a file;
// a server reports none) is decided against the source listing by the same rules
// (sync_decision.h), logged at level 3, and what goes is handed to the destination's
// own removal. Counts into the pass; the status shows the run's deletions so far and
// the step progress the share of the folder entry's files examined. Stops between
// files once the run is stopped. UI thread only, like the run.
//
// Where the destination allows it, the files that go by their name alone are removed
// on a helper thread ahead of the examination, which then writes their lines and
// counts them in order as if it had removed each itself. A run stopped meanwhile still
// logs and counts every file the helper removed beyond the stop.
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
  // Where both are set, every file that goes goes by its name alone instead of through
  // Take: Remove takes the name away on a helper thread (0 or the error code), and
  // Removed does the rest of Take for it with that result, on the run's thread.
  std::function<std::uint32_t(const TSyncEntry& dest)> Remove;
  std::function<bool(const TSyncEntry& dest, const TSyncVerdict& verdict, std::uint32_t code)> Removed;
};

// Examines the files of pass.Dest; pass.Sources and pass.Folder must be set.
void ExamineSyncFiles(TBackupRun& run, TSyncFolderPass& pass, const TSyncFileExamination& how);
