#pragma once
// The steps that every clean-up's deletions go through in the same way, whether the
// backup lies on a disk (tools/cleanup_delete.h) or on a server (tools/ftp_cleanup.h):
// the walk over the selected entries of the clean-up list with the progress after
// each, and the log lines and counts of a root folder deleted as a whole tree. What a
// deletion does to the files is the caller's. UI thread.
#include <QString>
#include <functional>
#include <vector>

#include "runkit/task_log.h"
#include "task/run_ui.h"
#include "tools/file_transfer_list.h"

struct TCleanupCounters {
  int Files = 0;
  int Dirs = 0;
  int Errors = 0;
};

// What the deletion of one root folder came to.
struct TTreeDeletion {
  bool Ok = true;
  int Files = 0;        // files deleted
  QString DoneText;     // the log line's pattern when it went ("%s": the folder)
  QString ErrorDetail;  // the detail of the error line when it did not
};

class TCleanupSteps final {
 public:
  // All references must outlive the object.
  TCleanupSteps(IRunUi& ui, TTaskLog& log, TCleanupCounters& counters);

  // The indexes of the selected file entries (ftFile) of list, in order.
  static std::vector<int> FileEntries(const TFileTransferList& list);
  // Hands each entry of FileEntries(list) to deleteFile, in that order, and shows the
  // count of files deleted after each; stops once the run is stopped.
  void ForEachFile(const TFileTransferList& list,
                   const std::function<void(const TFileTransferInfo&)>& deleteFile);
  // Each selected root folder (ftDir) of list: shown under its name rel(path), counted,
  // deleted by deleteTree, logged (the folder and its files deleted, or an error line
  // of group "C" that counts one error), with the count of folders after each; stops
  // once the run is stopped.
  void ForEachRootDir(const TFileTransferList& list,
                      const std::function<QString(const QString&)>& rel,
                      const std::function<TTreeDeletion(const QString&)>& deleteTree);

 private:
  void Progress(int index, int count, const QString& text);

  IRunUi& m_ui;
  TTaskLog& m_log;
  TCleanupCounters& m_counters;
};
