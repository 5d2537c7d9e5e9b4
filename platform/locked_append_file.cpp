/*
 * Appends to a file under a write lock that lasts as long as the descriptor, and lets others ask
 * whether such a lock exists. open keeps the descriptor only once the lock is obtained; on failure
 * the object stays closed.
 */
#include "platform/locked_append_file.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include "platform/file_descriptor.h"
#include "platform/file_name_codec.h"
#include "platform/win_error.h"

namespace {

struct flock WholeFile(short type) {
  struct flock range {};
  range.l_type = type;
  range.l_whence = SEEK_SET;
  range.l_start = 0;
  // Length 0 reaches to the end of the file however far it grows, so appended bytes are covered
  // too.
  range.l_len = 0;
  return range;
}

}  // namespace

TLockedAppendFile::~TLockedAppendFile() { close(); }

int TLockedAppendFile::open(const QString& path, bool create) {
  close();
  const QByteArray name = EncodeFileName(path);
  const int flags = O_WRONLY | O_APPEND | O_CLOEXEC | (create ? O_CREAT : 0);
  TFileDescriptor fd(::open(name.constData(), flags, 0666));
  if (!fd) return static_cast<int>(LastWinError());
  struct flock lock = WholeFile(F_WRLCK);
  // F_OFD_SETLK does not wait; a conflict may be reported as either EAGAIN or EACCES.
  if (fcntl(fd.Get(), F_OFD_SETLK, &lock) != 0) {
    const int err = errno;
    return err == EAGAIN || err == EACCES ? static_cast<int>(kErrorLockViolation)
                                          : static_cast<int>(WinErrorFromErrno(err));
  }
  m_fd = std::move(fd);
  return 0;
}

bool TLockedAppendFile::write(const QByteArray& bytes) {
  if (!m_fd) return false;
  const char* p = bytes.constData();
  qsizetype left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(m_fd.Get(), p, static_cast<size_t>(left));
    if (n < 0 && errno == EINTR) continue;
    // Zero counts as failure, since retrying without progress could loop forever.
    if (n <= 0) return false;
    p += n;
    left -= n;
  }
  return true;
}

bool TLockedAppendFile::sync() { return m_fd && fdatasync(m_fd.Get()) == 0; }

// Closing the last descriptor of the description drops its lock.
void TLockedAppendFile::close() { m_fd.Close(); }

bool CanOpenUnshared(const QString& path) {
  const QByteArray name = EncodeFileName(path);
  const TFileDescriptor fd(::open(name.constData(), O_WRONLY | O_CLOEXEC));
  if (!fd) return false;
  // A write-lock probe conflicts with read locks as well; asking takes no lock.
  struct flock probe = WholeFile(F_WRLCK);
  return fcntl(fd.Get(), F_OFD_GETLK, &probe) == 0 && probe.l_type == F_UNLCK;
}
