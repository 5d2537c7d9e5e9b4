#pragma once
// TVssThread: makes one snapshot of one volume on a thread of its own, since making
// it may take long, and keeps it until the run has ended. The worker runs
// Initialize and CreateSnapshotSet of its TVolumeShadowCopy and stores the outcome;
// no exception leaves it (a failure is one "ERROR : " line in the log and Success
// false). The status callback runs on the worker thread.
//
// Thread: the owner's thread creates, configures and starts it, reads Success and
// ShadowDeviceName once WaitFor gave true, and calls the document and release methods
// after that. The destructor waits for the worker and then deletes a snapshot that
// still exists; Abandon gives a worker up without waiting: it runs on alone and its
// snapshot is deleted when it ends.
#include <QString>
#include <memory>
#include <thread>

#include "winsched/volume_shadow_copy.h"

class TVssThread final {
 public:
  // drive: the top folder of the volume to copy. provider: null takes the provider of
  // the drive's file system (MakeSnapshotProvider).
  explicit TVssThread(const QString& drive, std::unique_ptr<ISnapshotProvider> provider = nullptr);
  ~TVssThread();
  TVssThread(const TVssThread&) = delete;
  TVssThread& operator=(const TVssThread&) = delete;

  void SetLogFileName(const QString& name);
  void SetWriteLog(bool on);
  // Called on the worker thread with each step text, in order.
  void SetOnStatusMessage(TOutputString callback);
  void WriteLineToLog(const QString& s);

  void Start();
  // Waits at most ms milliseconds (negative: without limit) for the worker; true when
  // it has finished.
  bool WaitFor(int ms);
  bool Success() const;
  QString ShadowDeviceName() const;
  // The message of the failure that ended the worker; empty after a success.
  QString ErrorText() const;
  // Whether path lies on the copied volume. Only after WaitFor gave true.
  bool OnVolume(const QString& path);

  // The requester's document and completion (after WaitFor gave true, on the owner's thread).
  void SaveBackupComponentsDocument(const QString& fileName);
  void DeleteShadowCopy();
  // Drops the callback and lets the worker finish alone.
  static void Abandon(std::unique_ptr<TVssThread> thread);

 private:
  struct TState;
  std::shared_ptr<TState> m_state;
  std::thread m_thread;
};

// A new, not yet started thread for drive. Never fails on this system: there is no
// process-wide security to set up; kept so that a failure to set one up would raise.
std::unique_ptr<TVssThread> CreateVssThread(const QString& drive, bool ignoreTooLate);

// The top folder of the volume a snapshot of path copies: the top of its subvolume on
// btrfs, else the mount point of its file system; path itself when neither is known.
QString SnapshotVolumeRoot(const QString& path);
