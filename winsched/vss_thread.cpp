/*
 * Runs one snapshot on a worker thread and hands the outcome to the owner through a state that
 * both hold by shared pointer. Execute works on the requester without the lock, then publishes
 * device, error and success under the mutex and sets Done last; WaitFor sleeps on that flag.
 * Configuration therefore comes before Start, and calls that use the requester come after WaitFor
 * gave true. SnapshotVolumeRoot stands apart and finds the folder to pass in as the drive.
 */
#include "winsched/vss_thread.h"

#include <condition_variable>
#include <mutex>

#include "foundation/safe_format.h"
#include "platform/btrfs_volume.h"
#include "platform/volume_system.h"

struct TVssThread::TState {
  explicit TState(std::unique_ptr<ISnapshotProvider> provider) : Copy(std::move(provider)) {}
  TVolumeShadowCopy Copy;
  QString Drive;
  QString VolumeName;
  std::mutex Mutex;
  std::condition_variable Finished;
  bool Done = false;
  bool Success = false;
  QString ShadowDeviceName;
  QString ErrorText;
  TOutputString Status;  // guarded by Mutex

  void Execute() {
    QString device;
    QString error;
    bool success = false;
    // EVssError is caught ahead of its base std::exception, so its QString message is taken as it
    // is instead of being decoded from what().
    try {
      Copy.WriteLineToLog(
          SafeFormat(QStringLiteral("Starting snapshot creation for \"%s\""), Drive));
      Copy.Initialize(0, QString(), false);
      // Written without the lock; the owner may read it only after seeing Done under the mutex,
      // which orders this write before the read.
      VolumeName = Copy.GetVolumeNameOfPath(Drive);
      Copy.CreateSnapshotSet(VolumeName);
      device = Copy.GetLastShadowDeviceName();
      success = true;
    } catch (const EVssError& e) {
      error = e.Message();
    } catch (const EOleSysError& e) {
      error = e.Message();
    } catch (const std::exception& e) {
      error = QString::fromLocal8Bit(e.what());
    }
    // Logged before Done is set, so an owner that has waited finds the error line already in the
    // log.
    if (!success) Copy.WriteLineToLog(QStringLiteral("ERROR : ") + error);
    std::lock_guard<std::mutex> lock(Mutex);
    ShadowDeviceName = device;
    ErrorText = error;
    Success = success;
    Done = true;
    Finished.notify_all();
  }
};

TVssThread::TVssThread(const QString& drive, std::unique_ptr<ISnapshotProvider> provider)
    : m_state(
          std::make_shared<TState>(provider ? std::move(provider) : MakeSnapshotProvider(drive))) {
  m_state->Drive = drive;
  // Captures a plain pointer: the state owns Copy, and Copy keeps this callback, so a shared
  // pointer here would keep the state alive forever.
  m_state->Copy.SetOnStatusMessage([state = m_state.get()](const QString& text) {
    // The mutex stays held while the callback runs. A callback must not call WaitFor, Success or
    // another method that locks it, or the worker would block itself.
    std::lock_guard<std::mutex> lock(state->Mutex);
    if (state->Status) state->Status(text);
  });
}

TVssThread::~TVssThread() {
  if (m_thread.joinable()) m_thread.join();
}

void TVssThread::SetLogFileName(const QString& name) { m_state->Copy.SetLogFileName(name); }
void TVssThread::SetWriteLog(bool on) { m_state->Copy.SetWriteLog(on); }
void TVssThread::WriteLineToLog(const QString& s) { m_state->Copy.WriteLineToLog(s); }

void TVssThread::SetOnStatusMessage(TOutputString callback) {
  std::lock_guard<std::mutex> lock(m_state->Mutex);
  m_state->Status = std::move(callback);
}

void TVssThread::Start() {
  // The worker's own reference keeps the state alive after Abandon. Start is for one call only:
  // assigning to a thread that is still joinable terminates the process.
  m_thread = std::thread([state = m_state] { state->Execute(); });
}

bool TVssThread::WaitFor(int ms) {
  std::unique_lock<std::mutex> lock(m_state->Mutex);
  // The predicate covers a worker that finished before the wait began as well as spurious
  // wake-ups. With ms 0 this is a plain query of Done.
  if (ms < 0)
    m_state->Finished.wait(lock, [this] { return m_state->Done; });
  else
    m_state->Finished.wait_for(lock, std::chrono::milliseconds(ms),
                               [this] { return m_state->Done; });
  return m_state->Done;
}

bool TVssThread::Success() const {
  std::lock_guard<std::mutex> lock(m_state->Mutex);
  return m_state->Success;
}

QString TVssThread::ShadowDeviceName() const {
  std::lock_guard<std::mutex> lock(m_state->Mutex);
  return m_state->ShadowDeviceName;
}

QString TVssThread::ErrorText() const {
  std::lock_guard<std::mutex> lock(m_state->Mutex);
  return m_state->ErrorText;
}

bool TVssThread::OnVolume(const QString& path) {
  // The name stays empty when the worker failed before finding the volume; then no path counts as
  // lying on it.
  return !m_state->VolumeName.isEmpty() &&
         m_state->Copy.GetVolumeNameOfPath(path) == m_state->VolumeName;
}

void TVssThread::SaveBackupComponentsDocument(const QString& fileName) {
  m_state->Copy.SaveBackupComponentsDocument(fileName);
}

void TVssThread::DeleteShadowCopy() { m_state->Copy.BackupComplete(true); }

void TVssThread::Abandon(std::unique_ptr<TVssThread> thread) {
  if (!thread) return;
  // Taking the mutex waits out a callback in progress, so once this returns the caller may destroy
  // whatever the callback refers to.
  thread->SetOnStatusMessage(nullptr);
  // The worker holds the state: the requester, and with it the snapshot, goes when
  // the worker ends.
  if (thread->m_thread.joinable()) thread->m_thread.detach();
}

std::unique_ptr<TVssThread> CreateVssThread(const QString& drive, bool ignoreTooLate) {
  Q_UNUSED(ignoreTooLate);
  return std::make_unique<TVssThread>(drive);
}

QString SnapshotVolumeRoot(const QString& path) {
  if (const std::optional<TBtrfsSubvolume> sub = BtrfsSubvolumeOf(path)) return sub->Root;
  QString best;
  for (const TMountEntry& m : DefaultVolumeSystem().Mounts()) {
    // The added "/" keeps "/home2" out of "/home". The root needs its own test, since "/" plus "/"
    // would match no ordinary path.
    const bool inside = path == m.mountPoint || m.mountPoint == QStringLiteral("/") ||
                        path.startsWith(m.mountPoint + u'/');
    // The longest mount point wins: for "/home/a/x" with "/", "/home" and "/home/a" mounted, the
    // result is "/home/a".
    if (inside && m.mountPoint.size() >= best.size()) best = m.mountPoint;
  }
  return best.isEmpty() ? path : best;
}
