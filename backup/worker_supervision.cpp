// One file of TBackupRun, which has a file per phase of the run (why: backup_run.h).
// The run's side of its workers: waiting for a copy worker while the event loop runs,
// the watchdog that gives up on a worker without progress, the progress callback with
// the transfer-rate limit and speed display, and the progress window's pause and
// cancel buttons.
#include <QTimer>
#include <cmath>
#include <vector>

#include "backup/backup_run.h"
#include "backup/copy_pool.h"
#include "backup/zip_run.h"
#include "engine/copy_thread.h"
#include "engine/encryption.h"
#include "foundation/file_error.h"
#include "foundation/size_text.h"

namespace {

// The watchdog ticks every 50 ms: 20 ticks make a second.
constexpr int kWatchdogMs = 50;
constexpr int kTicksPerSecond = 1000 / kWatchdogMs;
// A worker given up after its time-out gets this long to let go of its files.
constexpr int kAbandonGraceMs = 2000;
// The file error of a copy that timed out: kind 17 with the error flag (273).
constexpr std::uint32_t kCopyTimedOut = kFeError | kFeTimeout;

// Milliseconds from since to now on the wrapping 32-bit tick count.
std::int64_t TicksSince(std::uint32_t since, std::uint32_t now) {
  return now >= since ? std::int64_t{now} - since
                      : std::int64_t{now} + (std::int64_t{1} << 32) - since;
}

}  // namespace

void TBackupRun::SwitchWatchdog(bool on) {
  if (!m_watchdog) {
    m_watchdog = std::make_unique<QTimer>();
    m_watchdog->setInterval(kWatchdogMs);
    QObject::connect(m_watchdog.get(), &QTimer::timeout, [this] { WatchdogTimer(); });
  }
  if (on)
    m_watchdog->start();
  else
    m_watchdog->stop();
}

bool TBackupRun::WatchdogActive() const { return m_watchdog && m_watchdog->isActive(); }

void TBackupRun::WatchdogTimer() {
  ++WatchdogCount;
  if (m_pool) ++m_pool->WatchTicks;
  if (CopySpeed > 0) Ui().SetSpeed(SizeToText(true, CopySpeed) + QStringLiteral("/s"));
}

std::unique_ptr<TEncryption> TBackupRun::MakeEncryption() const {
  return std::make_unique<TEncryption>(Task().ActPwd.toUtf8(), GetAesKeyMode(),
                                       static_cast<std::uint32_t>(Task().TaskBufferSize));
}

void TBackupRun::RenewEncryption() {
  // Main thread only. Detached workers are stopped for good when the application
  // object goes, before static objects are destroyed.
  static std::vector<std::unique_ptr<TEncryption>> retired;
  retired.push_back(std::move(Encryption));
  Encryption = MakeEncryption();
}

bool TBackupRun::IsCopyTimeout() const {
  const int timeout = Task().CopyTimeout;
  return timeout > 0 && WatchdogCount > kTicksPerSecond * timeout;
}

std::uint32_t TBackupRun::WaitForCopyThread(QString& ErrMsg, int& Ratio) {
  // A copy made on the run's own thread is done already: there is nothing to watch.
  const bool watched = !CopyThread->Done();
  if (watched) SwitchWatchdog(true);
  while (!CopyThread->Done() && !IsCopyTimeout()) {
    // Progress reports of the worker, the watchdog's ticks and the window's events run
    // inside this wait, which ends as soon as the worker is done; between them the UI
    // thread sleeps a whole tick rather than waking every millisecond for nothing.
    CopyThread->WaitFor(kWatchdogMs);
    Ui().ProcessMessages();
    if (CopyThread->Paused()) WatchdogCount = 0;  // pauses never count
  }
  std::uint32_t result = 0;
  m_copyMode = 0;
  m_copyTimesSet.reset();
  m_copyReplaced = false;
  if (CopyThread->Done()) {
    m_copyMode = CopyThread->PlacedFileMode();
    m_copyTimesSet = CopyThread->OwnerTimesResult();
    m_copyReplaced = CopyThread->Replaced();
    Ratio = CopyThread->Ratio();
    result = CopyThread->ErrorCode();
    ErrMsg = result != 0 ? CopyThread->SysErrorMsg() : QString();
    CopyThread.reset();
  } else {
    // The worker hangs: it is cancelled and its files are let go; a thread that does
    // not end in time is left to end on its own.
    TCopyThread::Abandon(std::move(CopyThread), kAbandonGraceMs);
    if (Encryption) RenewEncryption();
    ErrMsg.clear();
    result = kCopyTimedOut;
  }
  Ui().SetStepProgress(100);
  Ui().ProcessMessages();
  if (watched) SwitchWatchdog(false);
  return result;
}

void TBackupRun::ShowCopyProgress(TFileAction AAction, qint64 ACount, bool ASpeedLimit) {
  const bool sizeProgress = State().ProgramSettings.ViewSettings.SizeProgress;
  if (ACount < 0) {
    // A new step of -ACount bytes.
    FSize = -ACount;
    Ui().SetStepAmount(FSize);
    if (AAction == TFileAction::acSegmentCopy && sizeProgress && TotalSize > 0)
      Ui().UpdateTotalProgress(static_cast<int>(static_cast<double>(FSize) / TotalSize * 100));
    Ui().SetAction(AAction);
    Ui().SetStepProgress(0);
    LastCount = 0;
    LastTick = Ticks->TickCount();
    WatchdogCount = 0;
    return;
  }
  if (FSize > 0) {
    Ui().SetStepProgress(static_cast<int>(std::lround(static_cast<double>(ACount) / FSize * 100)));
    if (sizeProgress && TotalSize > 0)
      Ui().SetTempTotalProgress(static_cast<int>(static_cast<double>(ACount) / TotalSize * 100));
    // Reported twice for every small file: the clock is read once a tick at most.
    ShowElapsedTime();

    const int rate = ASpeedLimit ? Task().MaxRate : 0;
    std::uint32_t tick = Ticks->TickCount();
    std::int64_t t = TicksSince(LastTick, tick);
    if (rate > 0) {
      // The whole elapsed time is held against the time the bytes may take at the rate
      // (bytes / (kB/s) = ms), and the time waited counts for the speed shown: it is
      // the speed the copy really has.
      const double allowed = static_cast<double>(ACount - LastCount) / rate;
      do {
        Ticks->SleepMs(1);
        tick = Ticks->TickCount();
        t = TicksSince(LastTick, tick);
      } while (static_cast<double>(t) < allowed);
    }
    if (ASpeedLimit && t > 0) {
      CopyVol += ACount - LastCount;
      CopyTime += t - SuspTime;
      SuspTime = 0;
      // A pause longer than the measured time leaves no time to divide by.
      if (CopyTime > 0)
        CopySpeed = static_cast<int>(
            std::nearbyint(static_cast<double>(CopyVol) / static_cast<double>(CopyTime)) * 1000);
      LastTick = tick;
      LastCount = ACount;
    }
    if (!WatchdogActive() && CopySpeed > 0)
      Ui().SetSpeed(SizeToText(true, CopySpeed) + QStringLiteral("/s"));
  } else {
    Ui().SetStepProgress(0);
  }
  WatchdogCount = 0;
}

void TBackupRun::WMPauseCopy(bool pause) {
  if (m_zip) m_zip->Pause(pause);
  const bool pooled = m_pool && m_pool->Running();
  if (pooled)
    for (const auto& copy : m_pool->Items)
      if (copy->Worker && !copy->Worker->Done()) copy->Worker->SetPaused(pause);
  const bool awaited = CopyThread && !CopyThread->Done();
  if (!awaited && !pooled) return;
  if (awaited) CopyThread->SetPaused(pause);
  if (pause)
    SavedSuspTime = Now();
  else
    SuspTime = SavedSuspTime.msecsTo(Now());
}

void TBackupRun::WMCancelCopy(bool allTasks) {
  if (m_zip) m_zip->Cancel();
  if (m_pool)
    for (const auto& copy : m_pool->Items)
      if (copy->Worker && !copy->Worker->Done()) {
        copy->Worker->SetPaused(false);
        copy->Worker->CancelThread();
      }
  if (CopyThread) {
    CopyThread->SetPaused(false);
    if (!CopyThread->Done()) CopyThread->CancelThread();
  }
  BuStatus = allTasks ? TBuStatus::bsCancelAll : TBuStatus::bsCanceled;
}

void TBackupRun::WMCancelProgram() { m_programs->CancelProgram(); }
