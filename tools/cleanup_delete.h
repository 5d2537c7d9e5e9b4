#pragma once
// The deletions of a clean-up: the selected files of a clean-up list (directly or into
// the Trash through platform/trash.h), the folders left empty below the clean-up
// folder (deepest first), and the selected root folders as whole trees. Every step is
// logged (level 2 for what was deleted, level 3 for folders) and every failure is an
// error line of group "C" that the counters count.
//
// Links are never entered nor followed: a link is removed as a link and its target
// stays; a root folder that is itself a link is left alone; a folder of the tree
// swapped for a link since the scan is refused with an error line for each of its
// files. A file the Trash does not take is not deleted. The walks stop between
// entries once the run is stopped; the files a helper thread removed ahead of the walk
// by then (a few hundred at most) are logged and counted all the same. UI thread.
#include <QString>

#include "platform/folder_deletions.h"
#include "runkit/task_log.h"
#include "task/run_ui.h"
#include "tools/cleanup_steps.h"
#include "tools/cleanup_task.h"
#include "tools/file_transfer_list.h"

class TCleanupDelete final {
 public:
  // All references must outlive the object; folder: the clean-up folder with "/", the
  // top from which every deletion reaches its folder (platform/folder_deletions.h).
  TCleanupDelete(const TCleanupTask& task, const QString& folder, IRunUi& ui, TTaskLog& log,
                 TCleanupCounters& counters, IFileSystem& disk = RealFileSystem());

  // The selected ftFile entries, then (unless empty folders are kept) the empty folders.
  void DeleteFiles(const TFileTransferList& list);
  // The selected ftDir entries as whole trees.
  void DeleteRootDirs(const TFileTransferList& list);

 private:
  QString Rel(const QString& path) const;
  // True when the folder is left empty (and removed when removable).
  bool RemoveEmptyDirs(const QString& folder, bool removable);
  // Deletes the tree; keepTop leaves the emptied folder itself. False when anything failed.
  bool DeleteTree(const QString& folder, bool keepTop, int& files);
  bool DeleteOne(const QString& path, int level, int& files);
  // The line and counts of the deletion of rel that came to rc (0 or the error code).
  bool Report(const QString& rel, std::uint32_t rc, int level, int& files);
  // The same for a file removed by name on the helper thread.
  bool ReportRemoved(const QString& path, std::uint32_t rc);
  TTreeDeletion DeleteRootDir(const QString& folder);

  // The texts of every deleted file, translated once per run.
  struct TTexts {
    QString BeingDeleted, Deleted, Trashed, Error;
  };

  const TCleanupTask& m_task;
  QString m_folder;
  IRunUi& m_ui;
  TTaskLog& m_log;
  TCleanupCounters& m_counters;
  IFileSystem& m_disk;
  TFolderDeletions m_deletions;
  TTexts m_texts;
  TCleanupSteps m_steps;
};
