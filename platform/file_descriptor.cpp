#include "platform/file_descriptor.h"

#include <fcntl.h>
#include <unistd.h>

#include <QRandomGenerator>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <utility>

#include "platform/file_name_codec.h"
#include "platform/win_error.h"

void TFileDescriptor::Reset(int fd) noexcept {
  if (m_fd >= 0 && m_fd != fd) {
    const int saved = errno;  // the failure of the call that gave fd stays readable
    ::close(m_fd);
    errno = saved;
  }
  m_fd = fd;
}

int TFileDescriptor::Close() noexcept {
  if (m_fd < 0) return 0;
  // The descriptor is gone after close even when it fails: it is never closed twice.
  return ::close(std::exchange(m_fd, -1)) == 0 ? 0 : errno;
}

std::uint32_t OpenFileDescriptor(const QString& path, int flags, int mode, TErrnoSite site,
                                 TFileDescriptor& fd) {
  return OpenFileDescriptorAt(AT_FDCWD, EncodeFileName(path), flags, mode, site, fd);
}

std::uint32_t OpenFileDescriptorAt(int folderFd, const QByteArray& name, int flags, int mode,
                                   TErrnoSite site, TFileDescriptor& fd) {
  int opened = -1;
  do {
    opened = ::openat(folderFd, name.constData(), flags | O_CLOEXEC, mode);
  } while (opened < 0 && errno == EINTR);
  fd.Reset(opened);
  return opened < 0 ? LastWinError(site) : 0;
}

namespace {

QByteArray TempNameIn(const QByteArray& folder) { return folder + BesideFileName(); }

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

int LinkThroughProc(int fd, int folderFd, const QByteArray& path) {
  return ::linkat(AT_FDCWD, SelfLink(fd).constData(), folderFd, path.constData(),
                  AT_SYMLINK_FOLLOW) == 0
             ? 0
             : errno;
}

// Gives the file open at fd the name path (relative to folderFd): through the
// descriptor itself where the kernel allows it (the quicker way), else through its
// name in /proc. errno on failure.
int LinkDescriptor(int fd, int folderFd, const QByteArray& path) {
  if (g_emptyPathRefused.load(std::memory_order_relaxed))
    return LinkThroughProc(fd, folderFd, path);
  if (::linkat(fd, "", folderFd, path.constData(), AT_EMPTY_PATH) == 0) return 0;
  const int err = errno;
  if (err != ENOENT && err != EPERM) return err;
  // ENOENT also means a missing folder: only a link that then works through /proc
  // shows that the descriptor itself was refused.
  const int viaProc = LinkThroughProc(fd, folderFd, path);
  if (viaProc == 0) g_emptyPathRefused.store(true, std::memory_order_relaxed);
  return viaProc;
}

std::uint32_t LinkResult(int err) {
  if (err == 0) return 0;
  return err == EEXIST ? kErrorFileExists : WinErrorFromErrno(err, TErrnoSite::kFolder);
}

}  // namespace

QByteArray BesideFileName() {
  return ".kv-copy-" + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
}

std::uint32_t CreateFileBeside(const QString& target, int mode, TFileDescriptor& fd,
                               QString& name) {
  // A refused name must not become the root or the current folder.
  if (!CanEncodeFileName(target)) return kErrorInvalidName;
  const QByteArray folder = FolderOf(EncodeFileName(target));
  for (int attempt = 0;; ++attempt) {
    const QByteArray raw = TempNameIn(folder);
    fd.Reset(::open(raw.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
    if (fd) {
      name = DecodeFileName(raw);
      return 0;
    }
    if ((errno != EEXIST && errno != EINTR) || attempt == 100)
      return LastWinError(TErrnoSite::kFolder);
  }
}

std::uint32_t CreateUnnamedFileIn(const QString& folder, TFileDescriptor& fd) {
  if (!CanEncodeFileName(folder)) return kErrorInvalidName;
  const QByteArray raw = EncodeFileName(folder);
  return CreateUnnamedFileAt(AT_FDCWD, raw.isEmpty() ? QByteArray(".") : raw, fd);
}

std::uint32_t CreateUnnamedFileAt(int folderFd, const QByteArray& folder, TFileDescriptor& fd) {
  if (!ProcFdAvailable()) return kErrorNotSupported;
  int opened = -1;
  do {
    opened = ::openat(folderFd, folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  } while (opened < 0 && errno == EINTR);
  fd.Reset(opened);
  if (fd) return 0;
  // Kernels and file systems without unnamed files refuse them in one of these ways.
  if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) return kErrorNotSupported;
  return LastWinError(TErrnoSite::kFolder);
}

std::uint32_t LinkOpenFile(int fd, const QString& path) {
  return LinkResult(LinkDescriptor(fd, AT_FDCWD, EncodeFileName(path)));
}

std::uint32_t LinkOpenFileAt(int fd, int folderFd, const QByteArray& name) {
  return LinkResult(LinkDescriptor(fd, folderFd, name));
}

std::uint32_t LinkOpenFileReplacing(int fd, const QString& path) {
  return LinkOpenFileReplacingAt(fd, AT_FDCWD, EncodeFileName(path));
}

std::uint32_t LinkOpenFileReplacingAt(int fd, int folderFd, const QByteArray& name) {
  for (int attempt = 0;; ++attempt) {
    const QByteArray temp = TempNameIn(FolderOf(name));
    if (const int err = LinkDescriptor(fd, folderFd, temp)) {
      if (err == EEXIST && attempt < 100) continue;
      return WinErrorFromErrno(err, TErrnoSite::kFolder);
    }
    if (::renameat(folderFd, temp.constData(), folderFd, name.constData()) == 0) return 0;
    const std::uint32_t rc = LastWinError();
    ::unlinkat(folderFd, temp.constData(), 0);
    return rc;
  }
}

std::uint32_t SyncFileData(int fd) { return ::fdatasync(fd) == 0 ? 0 : LastWinError(); }

void DropFileCache(int fd) { ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED); }

void AbortFileDescriptor(int fd) {
  const TFileDescriptor empty(::open("/dev/null", O_RDWR | O_CLOEXEC));
  if (empty) ::dup3(empty.Get(), fd, O_CLOEXEC);
}

std::uint32_t ReadDescriptor(int fd, void* buffer, std::int64_t count, std::int64_t& done) {
  auto* p = static_cast<char*>(buffer);
  done = 0;
  while (done < count) {
    const ssize_t n = ::read(fd, p + done, static_cast<size_t>(count - done));
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      const std::uint32_t code = LastWinError();
      if (done == 0) done = -1;
      return code;
    }
    done += n;
  }
  return kErrorSuccess;
}

std::uint32_t WriteDescriptor(int fd, const void* buffer, std::int64_t count, std::int64_t& done) {
  const auto* p = static_cast<const char*>(buffer);
  done = 0;
  while (done < count) {
    const ssize_t n = ::write(fd, p + done, static_cast<size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const std::uint32_t code = n == 0 ? kErrorDiskFull : LastWinError();
      if (done == 0) done = -1;
      return code;
    }
    done += n;
  }
  return kErrorSuccess;
}

std::int64_t CopyFileRange(int fdIn, int fdOut, std::int64_t count, std::uint32_t& error) {
  std::int64_t done = 0;
  while (done < count) {
    const ssize_t n =
        ::copy_file_range(fdIn, nullptr, fdOut, nullptr, static_cast<size_t>(count - done), 0);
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
