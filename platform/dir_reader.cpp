#include "platform/dir_reader.h"

#include <dirent.h>
#include <errno.h>
#include <string.h>
#include <unistd.h>

#include "platform/file_descriptor.h"
#include "platform/file_name_codec.h"

namespace {
// The mount is asked along (it costs nothing more) so that a listing can tell an entry
// that lies on its folder's mount from one mounted onto the name.
constexpr unsigned kStatMask = STATX_BASIC_STATS | STATX_BTIME | STATX_MNT_ID;
}  // namespace

TDirReader::~TDirReader() { Close(); }

void TDirReader::Close() {
  if (m_dir) closedir(m_dir);
  m_dir = nullptr;
}

int TDirReader::Adopt(int opened) {
  Close();
  m_error = 0;
  TFileDescriptor fd(opened);
  if (!fd) return errno;
  m_dir = fdopendir(fd.Get());
  if (!m_dir) return errno;  // the descriptor is closed with fd, errno kept
  fd.Release();              // the folder stream owns it now
  return 0;
}

int TDirReader::Open(const QString& path, bool followLink) {
  const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW);
  return Adopt(::open(EncodeFileName(path).constData(), flags));
}

int TDirReader::OpenAt(int dirFd, const QByteArray& rawName) {
  return Adopt(
      ::openat(dirFd, rawName.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW));
}

bool TDirReader::Next(TDirEntry& entry) {
  if (!m_dir) return false;
  for (;;) {
    errno = 0;
    const dirent* d = readdir(m_dir);
    if (!d) {
      m_error = errno;
      return false;
    }
    if (strcmp(d->d_name, ".") == 0 || strcmp(d->d_name, "..") == 0) continue;
    // Into the buffer of the entry before: a listing reads every name of the folder.
    const auto length = static_cast<qsizetype>(strlen(d->d_name));
    entry.rawName.resize(length);
    memcpy(entry.rawName.data(), d->d_name, static_cast<size_t>(length));
    entry.name = DecodeFileName(entry.rawName);
    entry.type = d->d_type;
    return true;
  }
}

int TDirReader::Stat(const QByteArray& rawName, struct statx& st, bool followLink) const {
  if (!m_dir) return EBADF;
  return StatAt(Fd(), rawName, st, followLink);
}

int StatAt(int dirFd, const QByteArray& rawName, struct statx& st, bool followLink) {
  const int flags = followLink ? 0 : AT_SYMLINK_NOFOLLOW;
  return statx(dirFd, rawName.constData(), flags, kStatMask, &st) == 0 ? 0 : errno;
}

int TDirReader::Fd() const { return m_dir ? dirfd(m_dir) : -1; }

int StatPath(const QString& path, bool followLink, struct statx& st) {
  if (path.isEmpty()) return ENOENT;
  const int flags = followLink ? 0 : AT_SYMLINK_NOFOLLOW;
  return statx(AT_FDCWD, EncodeFileName(path).constData(), flags, kStatMask, &st) == 0 ? 0 : errno;
}
