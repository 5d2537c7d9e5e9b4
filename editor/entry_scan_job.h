#pragma once
// The scan of one source entry's file types on a worker: it counts a copy of the entry
// with the task's scan settings, reports the folder it reads, and can be cancelled.
// The result arrives on the UI thread through the inbox; a cancelled job delivers
// nothing. UI thread only (the worker runs on its own thread).
#include <functional>

#include "editor/worker_inbox.h"
#include "editor/worker_job.h"
#include "task/backup_task.h"

class TEntryScanJob final : public TWorkerJob {
 public:
  // done(ok, counted entry) runs on the inbox's thread when the scan ends uncancelled.
  using TDone = std::function<void(bool, const TExtensionList&)>;
  TEntryScanJob(const TBackupTask& task, const TExtensionList& entry, TDateTime today,
                TWorkerInboxPtr inbox, TDone done);
};

// The entry takes the type lists and counts of a scan of its copy.
void TakeScanCounts(TExtensionList& entry, const TExtensionList& counted);
