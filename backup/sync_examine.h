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
// ahead of the examination, several at once on threads kept for it (sync_removals.h);
// the examination then writes their lines and counts them in order as if it had
// removed each itself. A run stopped meanwhile still logs and counts every file
// removed beyond the stop.
#include <QString>
#include <functional>
#include <memory>
#include <vector>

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
  // Take: Remove takes the name away on another thread, several at once (0 or the
  // error code), and Removed does the rest of Take for it with that result, on the
  // run's thread.
  std::function<std::uint32_t(const TSyncEntry& dest)> Remove;
  std::function<bool(const TSyncEntry& dest, const TSyncVerdict& verdict, std::uint32_t code)>
      Removed;
};

class TSyncRemovals;

// A file of a destination folder with what it deserves.
struct TExaminedSyncFile {
  qsizetype Index = 0;  // in pass.Dest
  TSyncVerdict Verdict;
};

// The examination of one folder's files, begun before its lines are due: making it
// decides every file and starts the removals ahead; Run writes the lines and counts,
// and is called once (also after a stop, which then owes the lines of what was
// removed). pass.Sources and pass.Folder must be set; pass outlives the object.
class TSyncFileExam final {
 public:
  TSyncFileExam(TBackupRun& run, TSyncFolderPass& pass, TSyncFileExamination how);
  ~TSyncFileExam();
  TSyncFileExam(const TSyncFileExam&) = delete;
  TSyncFileExam& operator=(const TSyncFileExam&) = delete;

  // Whether files are being removed ahead of Run.
  bool RemovesAhead() const;
  void Run();

 private:
  TBackupRun& m_run;
  TSyncFolderPass& m_pass;
  const TSyncFileExamination m_how;
  std::vector<TExaminedSyncFile> m_files;
  std::vector<int> m_ahead;  // the positions in m_files of the files removed ahead
  std::unique_ptr<TSyncRemovals> m_removals;
};

// The level-3 line of a subfolder d of the pass that stays for its verdict v because
// it holds security copies (by its prefix); nothing for any other verdict. The same
// on a local disk and on an FTP server.
void LogKeptSecurityFolder(TBackupRun& run, const TSyncFolderPass& pass, const TSyncEntry& d,
                           const TSyncVerdict& v);

// Examines the files of pass.Dest at once; pass.Sources and pass.Folder must be set.
void ExamineSyncFiles(TBackupRun& run, TSyncFolderPass& pass, const TSyncFileExamination& how);
