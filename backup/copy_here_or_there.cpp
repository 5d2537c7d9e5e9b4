// One file of TBackupRun, which has a file per phase of the run (why: backup_run.h).
// Whether a copy may be made on the run's own thread, as far as the disk goes: the
// file lies on its folder's mount (the listing says so: TFileInfo::PlainFile), and that
// folder and the one it is copied into lie on file systems that cannot stall. The disk
// is asked once per folder, so a small file costs no look of its own.
#include <algorithm>

#include "backup/backup_run.h"
#include "engine/copy_thread.h"
#include "platform/file_system.h"

namespace {

// The folder part of a path as the copy worker names it ("/" for a file in the root).
QString FolderOf(const QString& path) {
  return path.left(std::max<qsizetype>(path.lastIndexOf(u'/'), 1));
}

}  // namespace

void TBackupRun::StartCopyHereOrThere(TCopyThread& worker, const TCopyProps& p, TDirCall& call) {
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
