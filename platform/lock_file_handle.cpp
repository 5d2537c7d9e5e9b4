/*
 * Marks work in progress with a file whose first bytes stay write-locked while a TLockFileHandle
 * keeps the descriptor open. TakeStaleLockFile probes that lock to tell a live owner from a file
 * left behind. create fills the members only after both writing and locking succeeded, so release
 * and the destructor remove only a file this object holds.
 */
#include "platform/lock_file_handle.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

#include "platform/file_descriptor.h"
#include "platform/file_name_codec.h"
#include "platform/win_error.h"

namespace {

int WindowsCodeOf(int error) { return static_cast<int>(WinErrorFromErrno(error)); }

struct flock LockRange(short type, qint64 bytes) {
  // The braces also zero l_pid, which the open-file-description lock commands require.
  struct flock range {};
  range.l_type = type;
  range.l_whence = SEEK_SET;
  range.l_start = 0;
  range.l_len = bytes;
  return range;
}

}  // namespace

TLockFileHandle::~TLockFileHandle() { release(); }

int TLockFileHandle::create(const QString& path, const QByteArray& content, qint64 lockBytes) {
  if (isHeld()) return static_cast<int>(kErrorFileExists);
  const QByteArray file = EncodeFileName(path);
  // O_EXCL makes the existence check and the creation one step, so of two processes only one
  // succeeds.
  TFileDescriptor fd(::open(file.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (!fd) return WindowsCodeOf(errno);
  int error = 0;
  const ssize_t written =
      ::write(fd.Get(), content.constData(), static_cast<size_t>(content.size()));
  if (written != content.size()) {
    // A short write sets no errno, so it is reported as a full disk.
    error = written < 0 ? WindowsCodeOf(errno) : static_cast<int>(kErrorDiskFull);
  } else {
    struct flock range = LockRange(F_WRLCK, lockBytes);
    if (::fcntl(fd.Get(), F_OFD_SETLK, &range) != 0) error = WindowsCodeOf(errno);
  }
  if (error != 0) {
    ::unlink(file.constData());
    return error;
  }
  m_fd = std::move(fd);
  m_path = file;
  return 0;
}

void TLockFileHandle::release() {
  if (!m_fd) return;
  ::unlink(m_path.constData());
  m_fd.Close();
  m_path.clear();
}

TLockFileState TakeStaleLockFile(const QString& path, qint64 lockBytes, QByteArray& content,
                                 QDateTime& modified) {
  content.clear();
  const QByteArray file = EncodeFileName(path);
  struct stat st {};
  if (::stat(file.constData(), &st) != 0) return TLockFileState::Missing;
  modified = QDateTime::fromSecsSinceEpoch(st.st_mtim.tv_sec);
  // With O_NOFOLLOW a symbolic link fails to open and ends as Unreadable.
  TFileDescriptor fd(::open(file.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (!fd) {
    ::unlink(file.constData());
    return TLockFileState::Unreadable;
  }
  // When the lock cannot be asked about, the owner may live: the file stays.
  struct flock probe = LockRange(F_RDLCK, lockBytes);
  // The kernel sets l_type to F_UNLCK when nothing conflicts; a read-lock probe conflicts only
  // with a write lock, the kind create takes.
  if (::fcntl(fd.Get(), F_OFD_GETLK, &probe) != 0 || probe.l_type != F_UNLCK)
    return TLockFileState::Held;
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(fd.Get(), buffer, sizeof buffer)) > 0) content.append(buffer, n);
  fd.Close();
  ::unlink(file.constData());
  // The loop ends with 0 at the end of the file and -1 on an error, when partial content is
  // dropped.
  if (n == 0) return TLockFileState::Taken;
  content.clear();
  return TLockFileState::Unreadable;
}
