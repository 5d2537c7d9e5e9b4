#include "foundation/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "foundation/stream_errors.h"
#include "foundation/system_error.h"
#include "platform/file_descriptor.h"
#include "platform/file_name_codec.h"
#include "platform/win_error.h"

namespace {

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
  const TFileDescriptor fd(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd) ::fsync(fd.Get());  // the rename is durable once the folder is; failure changes nothing
}

QString LastErrorText() { return SystemErrorText(LastWinError()); }

}  // namespace

bool ReadWholeFile(const QString& fileName, QByteArray& bytes) {
  bytes.clear();
  const TFileDescriptor fd(::open(EncodeFileName(fileName).constData(), O_RDONLY | O_CLOEXEC));
  if (!fd) {
    if (errno == ENOENT || errno == ENOTDIR) return false;
    throw EFOpenError(fileName, LastErrorText());
  }
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      bytes.clear();
      throw EFOpenError(fileName, LastErrorText());
    }
    if (n == 0) break;
    bytes.append(buffer, n);
  }
  return true;
}

void WriteFileAtomic(const QString& fileName, const QByteArray& bytes, TNewFileAccess access) {
  const QByteArray target = ResolveLinks(EncodeFileName(fileName));

  struct stat old {};
  const bool exists = ::stat(target.constData(), &old) == 0;
  if (exists && ::access(target.constData(), W_OK) != 0)
    throw EFCreateError(fileName, LastErrorText());

  const mode_t mode = exists ? 0600 : access == TNewFileAccess::nfOwnerOnly ? 0600 : 0666;
  TFileDescriptor fd;
  QString temporary;
  if (CreateFileBeside(DecodeFileName(target), mode, fd, temporary) != 0)
    throw EFCreateError(fileName, LastErrorText());  // errno of the failed creation
  const QByteArray temporaryBytes = EncodeFileName(temporary);

  bool ok = true;
  if (exists) {
    // Only a privileged process can keep the owner and group; otherwise the file
    // belongs to its writer, as any newly written file would. The mode is always kept.
    [[maybe_unused]] const int ownerKept = ::fchown(fd.Get(), old.st_uid, old.st_gid);
    ok = ::fchmod(fd.Get(), old.st_mode & 07777) == 0;
  }
  ok = ok && WriteAll(fd.Get(), bytes) && ::fsync(fd.Get()) == 0;
  ok = fd.Close() == 0 && ok;
  ok = ok && ::rename(temporaryBytes.constData(), target.constData()) == 0;
  if (!ok) {
    ::unlink(temporaryBytes.constData());
    throw EWriteError::StreamWriteError();
  }
  SyncFolder(target);
}
