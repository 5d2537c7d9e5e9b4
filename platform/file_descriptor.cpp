#include "platform/file_descriptor.h"

#include "platform/file_name_codec.h"
#include "platform/win_error.h"

#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

std::uint32_t CreateFileDescriptor(const QString& path, bool exclusive, int& fd) {
  const QByteArray raw = EncodeFileName(path);
  do {
    fd = ::open(raw.constData(), O_WRONLY | O_CREAT | O_CLOEXEC | (exclusive ? O_EXCL : O_TRUNC),
                0666);
  } while (fd < 0 && errno == EINTR);
  return fd < 0 ? LastWinError() : 0;
}

std::uint32_t CreateTempFileIn(const QString& folder, int& fd, QString& name) {
  QByteArray base = EncodeFileName(folder);
  if (!base.endsWith('/')) base += '/';
  // Created like any new file (0666 less the umask), under a name nobody else has.
  for (int attempt = 0;; ++attempt) {
    const QByteArray raw =
        base + ".kv-copy-" + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
    fd = ::open(raw.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      name = DecodeFileName(raw);
      return 0;
    }
    if ((errno != EEXIST && errno != EINTR) || attempt == 100)
      return LastWinError(TErrnoSite::kFolder);
  }
}

std::uint32_t SyncFileData(int fd) { return ::fdatasync(fd) == 0 ? 0 : LastWinError(); }

void DropFileCache(int fd) { ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED); }

void AbortFileDescriptor(int fd) {
  const int empty = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  if (empty < 0) return;
  ::dup3(empty, fd, O_CLOEXEC);
  ::close(empty);
}

std::int64_t CopyFileRange(int fdIn, int fdOut, std::int64_t count, std::uint32_t& error) {
  std::int64_t done = 0;
  while (done < count) {
    const ssize_t n = ::copy_file_range(fdIn, nullptr, fdOut, nullptr,
                                        static_cast<size_t>(count - done), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int err = errno;
      if (done > 0) break;  // what was copied counts; the next call reports the error
      error = (err == EXDEV || err == ENOSYS || err == EINVAL || err == EOPNOTSUPP)
                  ? kErrorNotSupported
                  : WinErrorFromErrno(err);
      return -1;
    }
    if (n == 0) break;
    done += n;
  }
  return done;
}

std::uint32_t RenameFileTo(const QString& from, const QString& to, bool replace) {
  const QByteArray a = EncodeFileName(from);
  const QByteArray b = EncodeFileName(to);
  const int rc = replace ? ::rename(a.constData(), b.constData())
                         : ::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(),
                                       RENAME_NOREPLACE);
  return rc == 0 ? 0 : LastWinError();
}

std::uint32_t RemoveFileName(const QString& path) {
  return ::unlink(EncodeFileName(path).constData()) == 0 ? 0 : LastWinError();
}
