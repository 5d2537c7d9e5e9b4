#include "platform/file_descriptor.h"

#include "platform/file_name_codec.h"
#include "platform/win_error.h"

#include <QRandomGenerator>

#include <atomic>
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

namespace {

QByteArray WithSlash(QByteArray folder) {
  if (!folder.endsWith('/')) folder += '/';
  return folder;
}

QByteArray TempNameIn(const QByteArray& folder) {
  return folder + ".kv-copy-" + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
}

// The folder part of a path, with its trailing "/" ("./" for a bare name).
QByteArray FolderOf(const QByteArray& path) {
  const qsizetype slash = path.lastIndexOf('/');
  return slash < 0 ? QByteArray("./") : path.left(slash + 1);
}

// The name under which the kernel reaches the file open at fd, whatever its own name.
QByteArray SelfLink(int fd) { return "/proc/self/fd/" + QByteArray::number(fd); }

// Files without a name are given one through /proc; without it they cannot be.
bool ProcFdAvailable() {
  static const bool available = ::access("/proc/self/fd", X_OK) == 0;
  return available;
}

// Set once the kernel refused to link a descriptor itself (a process without the
// capability to): from then on only /proc is tried.
std::atomic<bool> g_emptyPathRefused{false};

int LinkThroughProc(int fd, const QByteArray& path) {
  return ::linkat(AT_FDCWD, SelfLink(fd).constData(), AT_FDCWD, path.constData(),
                  AT_SYMLINK_FOLLOW) == 0
             ? 0
             : errno;
}

// Gives the file open at fd the name path: through the descriptor itself where the
// kernel allows it (the quicker way), else through its name in /proc. errno on failure.
int LinkDescriptor(int fd, const QByteArray& path) {
  if (g_emptyPathRefused.load(std::memory_order_relaxed)) return LinkThroughProc(fd, path);
  if (::linkat(fd, "", AT_FDCWD, path.constData(), AT_EMPTY_PATH) == 0) return 0;
  const int err = errno;
  if (err != ENOENT && err != EPERM) return err;
  // ENOENT also means a missing folder: only a link that then works through /proc
  // shows that the descriptor itself was refused.
  const int viaProc = LinkThroughProc(fd, path);
  if (viaProc == 0) g_emptyPathRefused.store(true, std::memory_order_relaxed);
  return viaProc;
}

}  // namespace

std::uint32_t CreateTempFileIn(const QString& folder, int& fd, QString& name) {
  // A refused folder name must not become the root or the current folder.
  if (!CanEncodeFileName(folder)) return kErrorInvalidName;
  const QByteArray base = WithSlash(EncodeFileName(folder));
  // Created like any new file (0666 less the umask), under a name nobody else has.
  for (int attempt = 0;; ++attempt) {
    const QByteArray raw = TempNameIn(base);
    fd = ::open(raw.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      name = DecodeFileName(raw);
      return 0;
    }
    if ((errno != EEXIST && errno != EINTR) || attempt == 100)
      return LastWinError(TErrnoSite::kFolder);
  }
}

std::uint32_t CreateUnnamedFileIn(const QString& folder, int& fd) {
  if (!ProcFdAvailable()) return kErrorNotSupported;
  if (!CanEncodeFileName(folder)) return kErrorInvalidName;
  const QByteArray raw = EncodeFileName(folder);
  do {
    fd = ::open(raw.isEmpty() ? "." : raw.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd >= 0) return 0;
  // Kernels and file systems without unnamed files refuse them in one of these ways.
  if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) return kErrorNotSupported;
  return LastWinError(TErrnoSite::kFolder);
}

std::uint32_t LinkOpenFile(int fd, const QString& path) {
  const int err = LinkDescriptor(fd, EncodeFileName(path));
  if (err == 0) return 0;
  return err == EEXIST ? kErrorFileExists : WinErrorFromErrno(err, TErrnoSite::kFolder);
}

std::uint32_t LinkOpenFileReplacing(int fd, const QString& path) {
  const QByteArray target = EncodeFileName(path);
  for (int attempt = 0;; ++attempt) {
    const QByteArray temp = TempNameIn(FolderOf(target));
    if (const int err = LinkDescriptor(fd, temp)) {
      if (err == EEXIST && attempt < 100) continue;
      return WinErrorFromErrno(err, TErrnoSite::kFolder);
    }
    if (::rename(temp.constData(), target.constData()) == 0) return 0;
    const std::uint32_t rc = LastWinError();
    ::unlink(temp.constData());
    return rc;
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
  if (replace) return ::rename(a.constData(), b.constData()) == 0 ? 0 : LastWinError();
  if (::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_NOREPLACE) == 0)
    return 0;
  if (errno != EINVAL && errno != ENOSYS) return LastWinError();
  // File systems that know no such rename (FUSE, some network ones): a link fails just
  // as surely when the name exists, and the old name is removed afterwards.
  if (::link(a.constData(), b.constData()) != 0) return LastWinError();
  ::unlink(a.constData());
  return 0;
}

std::uint32_t RemoveFileName(const QString& path) {
  return ::unlink(EncodeFileName(path).constData()) == 0 ? 0 : LastWinError();
}
