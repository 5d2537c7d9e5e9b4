// One file of TCopiesInFlight, which has a file per part of its work (why: copies_in_flight.h).
// Where a copy is made. A short copy (a file that fits one buffer, lying on its
// folder's mount as the listing says (TFileInfo::PlainFile), whose folder and the one
// it is copied into lie on file systems that cannot stall) takes less time than a
// hand-over to a worker's thread: with one worker the run makes it on its own thread;
// with more, short copies are handed over in batches that one worker runs one after
// the other, and the run makes one itself when every worker is busy rather than wait.
// Any other copy goes to a worker of its own at once. The disk is asked once per
// folder, so a small file costs no look of its own; so is the mode a new copy takes in
// the destination folder.
#include <utility>

#include "backup/copies_in_flight.h"
#include "backup/copy_pool.h"
#include "engine/copy_thread.h"
#include "platform/file_system.h"

bool TCopiesInFlight::CopyIsShort(TDirCall& call, const TFileInfo& info, const QString& realName,
                                  const QString& sourceName, const QString& destName) {
  // A file read under another name (a mapped drive) is not the one listed: the
  // worker asks the disk about it.
  if (!info.PlainFile || realName != sourceName || info.Size < 0 ||
      info.Size > TCopyThread::kInPlaceCopyLimit)
    return false;
  IFileSystem& disk = m_run.Disk();
  const QStringView sourceFolder = FileFolder(realName);
  const QStringView destFolder = FileFolder(destName);
  m_shortSource.reset();
  m_shortDest.reset();
  if (call.SourceStall.MayStall(disk, sourceFolder) || call.DestStall.MayStall(disk, destFolder))
    return false;
  m_shortSource = HeldFolder(disk, call.SourceFolder, sourceFolder);
  m_shortDest = HeldFolder(disk, call.DestFolder, destFolder);
  return true;
}

void TCopiesInFlight::StartCopyHereOrThere(TCopyThread& worker, const TCopyProps& p,
                                           bool copyHere) {
  if (m_pool) worker.SetCreatedMode(m_pool->DestCreatedMode.ModeIn(FileFolder(p.TName)));
  // The folders go with the copy they were opened for; the worker does not use one that
  // is not its file's (a copy started again after a change of medium).
  if (p.Short) worker.SetFolders(std::exchange(m_shortSource, {}), std::exchange(m_shortDest, {}));
  if (m_workers <= 1 && (!p.SInfo.PlainFile || p.RName != p.SName)) {
    worker.StartOrRunHere(p.SInfo.Size);
    return;
  }
  if (m_workers <= 1 || copyHere) {
    worker.StartOrRunHere(p.SInfo.Size, p.Short);
  } else if (p.Short) {
    worker.SetDestCannotStall(true);
    worker.StartShort();
  } else {
    worker.Start();
  }
}
