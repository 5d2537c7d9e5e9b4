#pragma once
// A lock file that marks work in progress across processes. The owner creates the
// file exclusively and holds a write lock on its first bytes for as long as it
// lives (an open-file-description lock, so that the kernel drops it when the owner
// ends in any way, and other descriptors of the same process see it too). A file
// whose lock nobody holds was left by an owner that is gone: it is stale.
#include <QByteArray>
#include <QDateTime>
#include <QString>

#include "platform/file_descriptor.h"

class TLockFileHandle final {
 public:
  TLockFileHandle() = default;
  ~TLockFileHandle();
  TLockFileHandle(const TLockFileHandle&) = delete;
  TLockFileHandle& operator=(const TLockFileHandle&) = delete;

  // Creates path (it must not exist), writes content and locks the first
  // lockBytes bytes. Returns 0, or a Windows error code: 80 when the file exists
  // already or this handle holds a file already (which stays held), else the
  // failing call's code; on failure nothing is left behind.
  int create(const QString& path, const QByteArray& content, qint64 lockBytes);

  // Removes the file and then drops the lock, so that no other process ever finds
  // the file unlocked while its owner lives. Nothing when no file is held.
  void release();

  bool isHeld() const { return m_fd.Valid(); }

 private:
  TFileDescriptor m_fd;
  QByteArray m_path;
};

enum class TLockFileState {
  Missing,     // there is no such file
  Held,        // a live owner holds it: nothing was read and the file stays
  Taken,       // nobody holds it: its content was read and the file removed
  Unreadable,  // it could not be opened or read; removing it was tried
};

// Looks at a lock file of lockBytes locked bytes. modified receives the file's
// last modification time whenever it exists; content receives its bytes when it
// was Taken and is empty otherwise.
TLockFileState TakeStaleLockFile(const QString& path, qint64 lockBytes, QByteArray& content,
                                 QDateTime& modified);
