// One file of TCopiesInFlight, which has a file per part of its work (why: copies_in_flight.h).
// The start of a copy: its worker made as the run's copies are, and started.
#include <QThread>

#include "backup/copies_in_flight.h"
#include "backup/copy_pool.h"
#include "backup/run_context.h"
#include "backup/run_ticks.h"

std::unique_ptr<TCopyThread> TCopiesInFlight::MakeCopyWorker(TCopyProps& p,
                                                             TEncryption* encryption) {
  const std::uint32_t bufSize = CopyBufferSize(p.SInfo.Size, Task().TaskBufferSize);
  const auto priority = static_cast<QThread::Priority>(m_run.CopyThreadPriority());
  // The worker of the copy that ended last takes this one, as a new worker would: a
  // small file costs less to copy than a worker to make and free.
  std::unique_ptr<TWinCopyThread> worker = std::move(m_spareWorker);
  if (!worker ||
      !worker->Renew(p.RName, p.TName, encryption, p.Options, bufSize, priority, &m_run.Disk()))
    worker = std::make_unique<TWinCopyThread>(p.RName, p.TName, encryption, p.Options, bufSize,
                                              priority, &m_run.Disk());
  worker->SetTempDir(State().TempFolder);
  worker->SetVerifyDelay(
      static_cast<std::uint32_t>(State().ProgramSettings.OtherSettings.MaxWaitTime));
  worker->SetNoWriteCache(Task().NoWriteCache);
  worker->SetThrottled(Task().MaxRate > 0);
  // The run found no copy of that name just now, or made sure that the temporary name
  // beside an existing copy is free: the worker need not look again.
  const bool besideOldCopy = p.DExist && p.TName != p.EName;
  worker->SetDestKnownMissing(!p.DExist || besideOldCopy);
  // The copy's times, which the run would set by name once the worker is done, go on
  // the open copy where that is safe (engine/copy_times.h), or before the rename below.
  if (!Task().CopyNoAttributes)
    worker->SetOwnerTimes(p.Timestamps, CheckCopyTimes(), Task().CreationTime);
  // Without security copies nothing happens to the old copy before the new one takes
  // its place: the worker renames the new copy over it.
  if (besideOldCopy && !Task().BakFiles) worker->SetReplaceTarget(p.EName);
  if (const std::shared_ptr<TOpenedSource> opened = std::exchange(p.Opened, {}))
    worker->SetOpenedSource(std::move(*opened));
  return worker;
}

void TCopiesInFlight::StartFileCopy(TDirCall& call) {
  TCopyProps& p = call.Copy;
  m_worker = MakeCopyWorker(p, m_encryption.get());
  m_worker->SetOnProgress([this](TFileAction a, qint64 n, bool s) { ShowCopyProgress(a, n, s); });
  m_rate.LastTick = m_run.RunTicks().TickCount();
  m_rate.LastCount = 0;
  m_rate.CopySpeed = 0;
  StartCopyHereOrThere(*m_worker, p, false);
}
