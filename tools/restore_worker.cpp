/*
 * Restores one backup file by choosing a worker for its stored form, setting it up and seeing it
 * through to the end. Small files are copied on the calling thread when their folders are not
 * expected to stall; others go to the worker's own thread while the caller's Idle hook runs
 * between waits. The worker lives for one call, and its error code and message are read after it
 * has finished.
 */
#include "tools/restore_worker.h"

#include <sys/stat.h>

#include <algorithm>
#include <memory>

#include "engine/copy_thread.h"
#include "foundation/path_utils.h"
#include "platform/file_system.h"

namespace {

// Idle runs once per step, so a longer step makes the caller's window respond more slowly.
constexpr int kWaitStepMs = 100;

// Runs the worker here when the file is small and neither folder may stall (asked of
// the caller's answers, once per folder), else starts it on its thread; true when done.
bool StartOrRunHere(IFileSystem& disk, TCopyThread& worker, const QString& source,
                    const QString& dest, qint64 size, TRestoreStalls* stalls) {
  if (!stalls) return worker.StartOrRunHere(size);
  // An unknown size of -1 does not count as small, while an empty file does.
  const bool small = size >= 0 && size <= TCopyThread::kInPlaceCopyLimit;
  // The size is tested first, so large files never cause a stall query.
  return worker.StartOrRunHere(size, small &&
                                         !stalls->Source.MayStall(disk, GetParentDir(source)) &&
                                         !stalls->Dest.MayStall(disk, GetParentDir(dest)));
}

// The compressed flag decides first: zip has no effect without it.
std::unique_ptr<TCopyThread> MakeWorker(IFileSystem& disk, const QString& source,
                                        const QString& dest, bool compressed, bool zip,
                                        TEncryption* crypt, std::uint32_t buffer) {
  constexpr QThread::Priority kPriority = QThread::NormalPriority;
  if (compressed && zip)
    return std::make_unique<TUnZipThread>(source, dest, crypt, buffer, kPriority, &disk);
  if (compressed)
    return std::make_unique<TGUnZipThread>(source, dest, crypt, buffer, kPriority, &disk);
  return std::make_unique<TDecryptThread>(source, dest, crypt, buffer, kPriority, &disk);
}

}  // namespace

std::uint32_t RunRestoreWorker(IFileSystem& disk, const QString& source, const QString& dest,
                               bool compressed, bool zip, TEncryption* crypt,
                               const TRestoreWorkerOptions& options,
                               const TRestoreWorkerHooks& hooks, QString& message) {
  std::unique_ptr<TCopyThread> worker =
      MakeWorker(disk, source, dest, compressed, zip, crypt, options.Buffer);
  worker->SetCopyCreationTime(options.CreationTime);
  worker->SetCopyPermissions(options.CopyPermissions);
  worker->SetCopyAltStreams(options.CopyAltStreams);
  worker->SetResetArchiveBit(options.ResetArchiveBit);
  // The options carry no overwrite mode, so the caller must decide whether dest may be replaced
  // before calling.
  worker->SetOverwrite(true);
  if (hooks.Progress) worker->SetOnProgress(hooks.Progress);
  if (options.DestFolder) worker->SetFolders(nullptr, options.DestFolder);
  // Announced before the start, so that a cancel can also reach a copy made on this thread.
  if (hooks.Current) hooks.Current(worker.get());
  // A small backup file is restored here: a hand-over would cost more than the copy.
  qint64 size = options.SourceSize;
  // A failed status query leaves the size unknown and does not end the restore; the worker still
  // runs and supplies the result.
  if (size < 0) {
    struct statx st {};
    size = disk.StatusOf(source, true, st) == 0 ? static_cast<qint64>(st.stx_size) : -1;
  }
  if (!StartOrRunHere(disk, *worker, source, dest, size, options.Stalls))
    while (!worker->WaitFor(kWaitStepMs))
      if (hooks.Idle) hooks.Idle();
  // The caller must let go of the pointer now, because the worker is destroyed on return.
  if (hooks.Current) hooks.Current(nullptr);
  message = worker->SysErrorMsg();
  return worker->ErrorCode();
}
