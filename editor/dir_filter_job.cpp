/*
 * Filters a copy of the entry on a detached thread and hands the resulting SubDirList to done
 * through the inbox. Withdrawn patterns, if there are some, are processed first by swapping them
 * into DirMask. The thread captures the state rather than the job object.
 */
#include "editor/dir_filter_job.h"

#include <memory>
#include <thread>

TDirFilterJob::TDirFilterJob(const TExtensionList& entry, const QStringList& withdraw,
                             TSubfolderLister lister, TWorkerInboxPtr inbox, TDone done) {
  auto copy = std::make_shared<TExtensionList>(entry);
  std::thread([state = State(), copy, withdraw, lister = std::move(lister), inbox,
               done = std::move(done)] {
    const TSubfolderLister reading = [&](const QString& folder) {
      state->SetStatus(folder);
      return lister(folder);
    };
    const QStringList patterns = copy->DirMask;
    if (!withdraw.isEmpty()) {
      copy->DirMask = withdraw;
      SetDirFilter(*copy, false, reading, &state->cancelled);
      copy->DirMask = patterns;
    }
    const QStringList illegal = SetDirFilter(*copy, true, reading, &state->cancelled);
    if (state->cancelled) return;
    // Checked again on delivery, because a cancel can come after the post.
    inbox->Post([state, copy, illegal, done] {
      if (!state->cancelled) done(copy->SubDirList, illegal);
    });
  }).detach();
}
