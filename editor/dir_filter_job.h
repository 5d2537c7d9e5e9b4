#pragma once
// Applying the folder patterns of a source entry on a worker: the walk over the entry's
// folder tree, which takes long on a large tree and may hang on a slow mount, runs on a
// copy of the entry, reports the folder it reads, and can be cancelled. The tags it
// gives arrive on the UI thread through the inbox; a cancelled job delivers nothing and
// its worker is left to end on its own. UI thread only (the worker runs on its own
// thread).
#include <QStringList>
#include <functional>

#include "editor/worker_inbox.h"
#include "editor/worker_job.h"
#include "task/source_scan.h"

class TDirFilterJob final : public TWorkerJob {
 public:
  // done(tags, illegal) runs on the inbox's thread when the walk ends uncancelled: the
  // entry's tags after the walk and the patterns that are not valid.
  using TDone = std::function<void(const TSubDirList&, const QStringList&)>;
  // The tags of the patterns withdraw are taken away first (none when empty); then the
  // entry's own patterns (DirMask) tag their folders. lister (not empty) reads the
  // subfolders.
  TDirFilterJob(const TExtensionList& entry, const QStringList& withdraw, TSubfolderLister lister,
                TWorkerInboxPtr inbox, TDone done);
};
