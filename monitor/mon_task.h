#pragma once
// One monitored folder of KvMon: the folder, the backup task started for it, what
// counts as a change, the changes collected since its last backup, its watch while
// monitoring and the korvane it started. Main thread.
#include <QList>
#include <QPair>
#include <QString>
#include <memory>

#include "foundation/text_filter.h"
#include "monitor/directory_watch.h"
#include "monitor/monitor_seams.h"
#include "monitor/watch_types.h"

class TMonTask final {
 public:
  // A new entry: enabled, no task, file names and last-write times watched, every
  // file name counts (a file filter, not case-sensitive, switched off).
  TMonTask();
  // Stops the watch.
  ~TMonTask();
  TMonTask(const TMonTask&) = delete;
  TMonTask& operator=(const TMonTask&) = delete;

  bool Enabled = true;
  QString Dir;
  QString BuTask;
  TWatchOptions Watches{TWatchOption::woFileName, TWatchOption::woLastWrite};
  // Changed names (relative to Dir) and their actions, each name once.
  QList<QPair<QString, TWatchAction>> FileList;
  // The korvane started for this folder, null when none is known to run.
  std::unique_ptr<IKvProcess> KvHandle;
  // The task file that KvHandle runs (BuTask may have changed since).
  QString KvTask;
  TTextFilter FileFilter{true, true};
  bool ScanSubDirs = false;  // stored only: the subfolders are always watched
  bool ErrorPrompt = false;
  bool Quiet = false;
  std::unique_ptr<TDirectoryWatch> DirWatch;

  // True while the folder has a watch.
  bool IsRunning() const { return DirWatch != nullptr; }
};
