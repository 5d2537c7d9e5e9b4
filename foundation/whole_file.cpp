#include "foundation/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QRandomGenerator>
#include <cerrno>
#include <cstdlib>

#include "foundation/stream_errors.h"
#include "foundation/system_error.h"
#include "platform/file_name_codec.h"
#include "platform/win_error.h"

namespace {

// Opens a new, unique file beside target; returns its descriptor or -1 (errno set).
int CreateTemporary(const QByteArray& target, mode_t mode, QByteArray& name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = target + ".tmp" + QByteArray::number(QRandomGenerator::global()->generate(), 36);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// The path itself, or the file a symbolic link at the path leads to.
QByteArray ResolveLinks(const QByteArray& path) {
  struct stat st {};
  if (::lstat(path.constData(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char* real = ::realpath(path.constData(), nullptr);
  if (real == nullptr) return path;  // a dangling link is replaced by the file
  const QByteArray resolved(real);
  ::free(real);
  return resolved;
}

bool WriteAll(int fd, const QByteArray& bytes) {
  const char* p = bytes.constData();
  qsizetype left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, size_t(left));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    left -= n;
  }
  return true;
}

void SyncFolder(const QByteArray& target) {
  const qsizetype slash = target.lastIndexOf('/');
  const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? "/" : target.left(slash);
  const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);  // the rename is durable once the folder is; failure changes nothing
  ::close(fd);
}

QString LastErrorText() { return SystemErrorText(LastWinError()); }

}  // namespace

bool ReadWholeFile(const QString& fileName, QByteArray& bytes) {
  bytes.clear();
  const int fd = ::open(EncodeFileName(fileName).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return false;
    throw EFOpenError(fileName, LastErrorText());
  }
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const QString text = LastErrorText();
      ::close(fd);
      bytes.clear();
      throw EFOpenError(fileName, text);
    }
    if (n == 0) break;
    bytes.append(buffer, n);
  }
  ::close(fd);
  return true;
}

void WriteFileAtomic(const QString& fileName, const QByteArray& bytes, TNewFileAccess access) {
  const QByteArray target = ResolveLinks(EncodeFileName(fileName));

  struct stat old {};
  const bool exists = ::stat(target.constData(), &old) == 0;
  if (exists && ::access(target.constData(), W_OK) != 0)
    throw EFCreateError(fileName, LastErrorText());

  const mode_t mode = exists ? 0600 : access == TNewFileAccess::nfOwnerOnly ? 0600 : 0666;
  QByteArray temporary;
  const int fd = CreateTemporary(target, mode, temporary);
  if (fd < 0) throw EFCreateError(fileName, LastErrorText());

  bool ok = true;
  if (exists) {
    // Only a privileged process can keep the owner and group; otherwise the file
    // belongs to its writer, as any newly written file would. The mode is always kept.
    [[maybe_unused]] const int ownerKept = ::fchown(fd, old.st_uid, old.st_gid);
    ok = ::fchmod(fd, old.st_mode & 07777) == 0;
  }
  ok = ok && WriteAll(fd, bytes) && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  ok = ok && ::rename(temporary.constData(), target.constData()) == 0;
  if (!ok) {
    ::unlink(temporary.constData());
    throw EWriteError::StreamWriteError();
  }
  SyncFolder(target);
}
