#pragma once
// The scan of one source entry's file types on a worker: it counts a copy of the entry
// with the task's scan settings, reports the folder it reads, and can be cancelled.
// The result arrives on the UI thread through the inbox; a cancelled job delivers
// nothing. UI thread only (the worker runs on its own thread).
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include "editor/worker_inbox.h"
#include "task/backup_task.h"

class TEntryScanJob final {
 public:
  // done(ok, counted entry) runs on the inbox's thread when the scan ends uncancelled.
  using TDone = std::function<void(bool, const TExtensionList&)>;
  TEntryScanJob(const TBackupTask& task, const TExtensionList& entry, TDateTime today,
                TWorkerInboxPtr inbox, TDone done);
  // Cancels the scan and leaves its worker to end on its own.
  ~TEntryScanJob();
  TEntryScanJob(const TEntryScanJob&) = delete;
  TEntryScanJob& operator=(const TEntryScanJob&) = delete;

  void Cancel();
  // The folder being read.
  QString Status() const;

  // What the job shares with its worker.
  struct TState;

 private:
  std::shared_ptr<TState> m_state;
};

// The entry takes the type lists and counts of a scan of its copy.
void TakeScanCounts(TExtensionList& entry, const TExtensionList& counted);
