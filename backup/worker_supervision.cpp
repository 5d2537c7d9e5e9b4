// One file of TCopiesInFlight, which has a file per part of its work (why: copies_in_flight.h).
// The run's side of its workers: waiting for a copy worker while the event loop runs,
// the watchdog that gives up on a worker without progress, the progress callback with
// the transfer-rate limit and speed display, and the progress window's pause and
// cancel buttons.
#include <QTimer>
#include <cmath>
#include <vector>

#include "backup/copies_in_flight.h"
#include "backup/copy_pool.h"
#include "backup/run_context.h"
#include "backup/run_ticks.h"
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

TCopiesInFlight::TCopiesInFlight(IRunForCopies& run) : m_run(run) {}

TCopiesInFlight::~TCopiesInFlight() = default;

TBackupTask& TCopiesInFlight::Task() const { return m_run.Context().Task(); }
TTaskLog& TCopiesInFlight::Log() const { return m_run.Context().Log(); }
IRunUi& TCopiesInFlight::Ui() const { return m_run.Context().Ui(); }
TProgramState& TCopiesInFlight::State() const { return m_run.Context().State(); }
QDateTime TCopiesInFlight::Now() const { return m_run.Context().Now(); }

void TCopiesInFlight::BeginRun(int timeOuts) {
  m_rate.CopyVol = m_rate.SuspTime = m_rate.CopyTime = 0;
  m_timeOutsLeft = timeOuts;
  m_pausedAt = Now();
}

void TCopiesInFlight::SetEncryption(std::unique_ptr<TEncryption> encryption) {
  m_encryption = std::move(encryption);
}

std::uint32_t TCopiesInFlight::RunWorker(std::unique_ptr<TCopyThread> worker, QString& errMsg,
                                         int& ratio) {
  worker->SetOnProgress([this](TFileAction a, qint64 n, bool s) { ShowCopyProgress(a, n, s); });
  m_rate.LastTick = m_run.RunTicks().TickCount();
  m_rate.LastCount = 0;
  m_rate.CopySpeed = 0;
  m_worker = std::move(worker);
  m_worker->Start();
  return WaitForCopyThread(errMsg, ratio);
}

void TCopiesInFlight::SwitchWatchdog(bool on) {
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

bool TCopiesInFlight::WatchdogActive() const { return m_watchdog && m_watchdog->isActive(); }

void TCopiesInFlight::WatchdogTimer() {
  ++m_rate.WatchdogCount;
  if (m_pool) ++m_pool->WatchTicks;
  if (m_rate.CopySpeed > 0)
    Ui().SetSpeed(SizeToText(true, m_rate.CopySpeed) + QStringLiteral("/s"));
}

void TCopiesInFlight::RenewEncryption() {
  // Main thread only. Detached workers are stopped for good when the application
  // object goes, before static objects are destroyed.
  static std::vector<std::unique_ptr<TEncryption>> retired;
  retired.push_back(std::move(m_encryption));
  m_encryption = m_run.MakeEncryption();
}

bool TCopiesInFlight::IsCopyTimeout() const {
  const int timeout = Task().CopyTimeout;
  return timeout > 0 && m_rate.WatchdogCount > kTicksPerSecond * timeout;
}

std::uint32_t TCopiesInFlight::WaitForCopyThread(QString& ErrMsg, int& Ratio) {
  // A copy made on the run's own thread is done already: there is nothing to watch.
  const bool watched = !m_worker->Done();
  if (watched) SwitchWatchdog(true);
  while (!m_worker->Done() && !IsCopyTimeout()) {
    // Progress reports of the worker, the watchdog's ticks and the window's events run
    // inside this wait, which ends as soon as the worker is done; between them the UI
    // thread sleeps a whole tick rather than waking every millisecond for nothing.
    m_worker->WaitFor(kWatchdogMs);
    Ui().ProcessMessages();
    if (m_worker->Paused()) m_rate.WatchdogCount = 0;  // pauses never count
  }
  std::uint32_t result = 0;
  m_copyMode = 0;
  m_copyTimesSet.reset();
  m_copyReplaced = false;
  if (m_worker->Done()) {
    m_copyMode = m_worker->PlacedFileMode();
    m_copyTimesSet = m_worker->OwnerTimesResult();
    m_copyReplaced = m_worker->Replaced();
    Ratio = m_worker->Ratio();
    result = m_worker->ErrorCode();
    ErrMsg = result != 0 ? m_worker->SysErrorMsg() : QString();
    KeepSpareWorker(std::move(m_worker));
  } else {
    // The worker hangs: it is cancelled and its files are let go; a thread that does
    // not end in time is left to end on its own.
    TCopyThread::Abandon(std::move(m_worker), kAbandonGraceMs);
    if (m_encryption) RenewEncryption();
    ErrMsg.clear();
    result = kCopyTimedOut;
  }
  Ui().SetStepProgress(100);
  Ui().ProcessMessages();
  if (watched) SwitchWatchdog(false);
  return result;
}

void TCopiesInFlight::KeepSpareWorker(std::unique_ptr<TCopyThread> worker) {
  // The pool hands the copy's encryption object to another copy now, and the copy's
  // progress callback reports to what the pool frees now: the kept worker lets go of
  // both at once.
  auto* const own = dynamic_cast<TWinCopyThread*>(worker.get());
  if (!own || !own->KeepForReuse()) return;
  worker.release();
  m_spareWorker.reset(own);
}

void TCopiesInFlight::ShowCopyProgress(TFileAction AAction, qint64 ACount, bool ASpeedLimit) {
  const bool sizeProgress = State().ProgramSettings.ViewSettings.SizeProgress;
  if (ACount < 0) {
    // A new step of -ACount bytes.
    m_rate.FSize = -ACount;
    Ui().SetStepAmount(m_rate.FSize);
    if (AAction == TFileAction::acSegmentCopy && sizeProgress && m_run.ExpectedTotal() > 0)
      Ui().UpdateTotalProgress(
          static_cast<int>(static_cast<double>(m_rate.FSize) / m_run.ExpectedTotal() * 100));
    Ui().SetAction(AAction);
    Ui().SetStepProgress(0);
    m_rate.LastCount = 0;
    m_rate.LastTick = m_run.RunTicks().TickCount();
    m_rate.WatchdogCount = 0;
    return;
  }
  if (m_rate.FSize > 0) {
    Ui().SetStepProgress(
        static_cast<int>(std::lround(static_cast<double>(ACount) / m_rate.FSize * 100)));
    if (sizeProgress && m_run.ExpectedTotal() > 0)
      Ui().SetTempTotalProgress(
          static_cast<int>(static_cast<double>(ACount) / m_run.ExpectedTotal() * 100));
    // Reported twice for every small file: the tick read here serves the elapsed time
    // (shown once a tick at most) and the rate alike.
    std::uint32_t tick = m_run.RunTicks().TickCount();
    m_run.ShowElapsedTimeAt(tick);

    const int rate = ASpeedLimit ? Task().MaxRate : 0;
    std::int64_t t = TicksSince(m_rate.LastTick, tick);
    if (rate > 0) {
      // The whole elapsed time is held against the time the bytes may take at the rate
      // (bytes / (kB/s) = ms), and the time waited counts for the speed shown: it is
      // the speed the copy really has.
      const double allowed = static_cast<double>(ACount - m_rate.LastCount) / rate;
      do {
        m_run.RunTicks().SleepMs(1);
        tick = m_run.RunTicks().TickCount();
        t = TicksSince(m_rate.LastTick, tick);
      } while (static_cast<double>(t) < allowed);
    }
    if (ASpeedLimit && t > 0) {
      m_rate.CopyVol += ACount - m_rate.LastCount;
      m_rate.CopyTime += t - m_rate.SuspTime;
      m_rate.SuspTime = 0;
      // A pause longer than the measured time leaves no time to divide by.
      if (m_rate.CopyTime > 0)
        m_rate.CopySpeed = static_cast<int>(std::nearbyint(static_cast<double>(m_rate.CopyVol) /
                                                           static_cast<double>(m_rate.CopyTime)) *
                                            1000);
      m_rate.LastTick = tick;
      m_rate.LastCount = ACount;
    }
    if (!WatchdogActive() && m_rate.CopySpeed > 0)
      Ui().SetSpeed(SizeToText(true, m_rate.CopySpeed) + QStringLiteral("/s"));
  } else {
    Ui().SetStepProgress(0);
  }
  m_rate.WatchdogCount = 0;
}

void TCopiesInFlight::Pause(bool pause) {
  if (m_run.ZipRun()) m_run.ZipRun()->Pause(pause);
  const bool pooled = m_pool && m_pool->Running();
  if (pooled)
    for (const auto& copy : m_pool->Items)
      if (copy->Worker && !copy->Worker->Done()) copy->Worker->SetPaused(pause);
  const bool awaited = m_worker && !m_worker->Done();
  if (!awaited && !pooled) return;
  if (awaited) m_worker->SetPaused(pause);
  if (pause)
    m_pausedAt = Now();
  else
    m_rate.SuspTime = m_pausedAt.msecsTo(Now());
}

void TCopiesInFlight::Cancel() {
  if (m_run.ZipRun()) m_run.ZipRun()->Cancel();
  if (m_pool)
    for (const auto& copy : m_pool->Items)
      if (copy->Worker && !copy->Worker->Done()) {
        copy->Worker->SetPaused(false);
        copy->Worker->CancelThread();
      }
  if (m_worker) {
    m_worker->SetPaused(false);
    if (!m_worker->Done()) m_worker->CancelThread();
  }
}
