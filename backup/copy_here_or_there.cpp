// One file of TBackupRun, which has a file per phase of the run (why: backup_run.h).
// Whether a copy may be made on the run's own thread: only while the run copies with
// one worker (with more, the walk goes on with the next files while workers copy, and
// a copy made here would leave them idle), and as far as the disk goes when the file
// lies on its folder's mount (the listing says so: TFileInfo::PlainFile), and that
// folder and the one it is copied into lie on file systems that cannot stall. The disk
// is asked once per folder, so a small file costs no look of its own; so is the mode
// a new copy takes in the destination folder.
#include <algorithm>

#include "backup/backup_run.h"
#include "backup/copy_pool.h"
#include "engine/copy_thread.h"
#include "platform/file_system.h"

namespace {

// The folder part of a path as the copy worker names it ("/" for a file in the root).
QString FolderOf(const QString& path) {
  return path.left(std::max<qsizetype>(path.lastIndexOf(u'/'), 1));
}

}  // namespace

void TBackupRun::StartCopyHereOrThere(TCopyThread& worker, const TCopyProps& p, TDirCall& call) {
  if (m_pool) worker.SetCreatedMode(m_pool->DestCreatedMode.ModeIn(FolderOf(p.TName)));
  if (CopyWorkers > 1) {
    worker.Start();
    return;
  }
  // A file read under another name (a mapped drive) is not the one listed: the
  // worker asks the disk about it.
  if (!p.SInfo.PlainFile || p.RName != p.SName) {
    worker.StartOrRunHere(p.SInfo.Size);
    return;
  }
  IFileSystem& disk = m_services.disk ? *m_services.disk : RealFileSystem();
  const bool small = p.SInfo.Size <= TCopyThread::kInPlaceCopyLimit;
  worker.StartOrRunHere(p.SInfo.Size, small && !call.SourceStall.MayStall(disk, FolderOf(p.RName)) &&
                                          !call.DestStall.MayStall(disk, FolderOf(p.TName)));
}
