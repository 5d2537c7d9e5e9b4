#include "platform/file_attributes.h"

#include "platform/archive_store.h"
#include "platform/dir_reader.h"
#include "platform/file_name_codec.h"

#include <QDir>

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

namespace {

std::int64_t MtimeNs(const struct statx& st) {
  return static_cast<std::int64_t>(st.stx_mtime.tv_sec) * 1000000000 + st.stx_mtime.tv_nsec;
}

QByteArray LastComponent(const QByteArray& path) {
  QByteArray p = path;
  while (p.size() > 1 && p.endsWith('/')) p.chop(1);
  const qsizetype slash = p.lastIndexOf('/');
  return slash < 0 ? p : p.mid(slash + 1);
}

QByteArray RealPath(const QByteArray& path) {
  char* resolved = realpath(path.isEmpty() ? "." : path.constData(), nullptr);
  if (!resolved) return QByteArray();
  QByteArray result(resolved);
  free(resolved);
  return result;
}

}  // namespace

std::uint32_t AttributesFromStatus(const struct statx& st, const QByteArray& name,
                                   const QByteArray& archiveKey, bool linkToFolder) {
  std::uint32_t attr = 0;
  if (!(st.stx_mode & S_IWUSR)) attr |= kFileAttributeReadOnly;
  if (name.startsWith('.') && name != "." && name != "..") attr |= kFileAttributeHidden;
  if (S_ISDIR(st.stx_mode)) attr |= kFileAttributeDirectory;
  if (S_ISLNK(st.stx_mode)) {
    attr |= kFileAttributeReparsePoint;
    if (linkToFolder) attr |= kFileAttributeDirectory;
    attr &= ~kFileAttributeReadOnly;  // a link's own permissions mean nothing
  }
  if (S_ISREG(st.stx_mode) &&
      ArchiveStore()->IsSet(archiveKey, static_cast<std::int64_t>(st.stx_size), MtimeNs(st))) {
    attr |= kFileAttributeArchive;
  }
  return attr ? attr : kFileAttributeNormal;
}

QByteArray ArchiveKey(const QString& path, bool followLink) {
  QByteArray bytes = EncodeFileName(path);
  while (bytes.size() > 1 && bytes.endsWith('/')) bytes.chop(1);
  const QByteArray name = LastComponent(bytes);
  if (followLink || name == "." || name == ".." || name == "/") return RealPath(bytes);
  const qsizetype slash = bytes.lastIndexOf('/');
  const QByteArray folder = RealPath(slash < 0 ? QByteArray(".") : bytes.left(slash ? slash : 1));
  if (folder.isEmpty()) return QByteArray();
  return folder == "/" ? folder + name : folder + '/' + name;
}

int ReadFileAttributes(const QString& path, bool followLink, std::uint32_t& attributes,
                       struct statx* stOut) {
  struct statx st {};
  if (const int err = StatPath(path, followLink, st)) return err;
  bool linkToFolder = false;
  if (S_ISLNK(st.stx_mode)) {
    struct statx target {};
    linkToFolder = StatPath(path, true, target) == 0 && S_ISDIR(target.stx_mode);
  }
  const QByteArray key = S_ISREG(st.stx_mode) ? ArchiveKey(path, followLink) : QByteArray();
  attributes = AttributesFromStatus(st, LastComponent(EncodeFileName(path)), key, linkToFolder);
  if (stOut) *stOut = st;
  return 0;
}

int WriteFileAttributes(const QString& path, std::uint32_t attributes, bool followLink) {
  // Work on one descriptor so that the object cannot be swapped for a link between
  // looking at it and changing it.
  const int fd = ::open(EncodeFileName(path).constData(),
                        O_PATH | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW));
  if (fd < 0) return errno;
  struct statx st {};
  int err = statx(fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS, &st) == 0 ? 0 : errno;
  if (err == 0 && !S_ISLNK(st.stx_mode)) {
    mode_t mode = st.stx_mode & 07777;
    if (attributes & kFileAttributeReadOnly)
      mode &= ~(S_IWUSR | S_IWGRP | S_IWOTH);
    else
      mode |= S_IWUSR;
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    if (mode != (st.stx_mode & 07777) && chmod(self.constData(), mode) != 0) err = errno;
    if (err == 0 && S_ISREG(st.stx_mode)) {
      const QByteArray key = ArchiveKey(path, followLink);
      if (key.isEmpty()) {
        err = ENOENT;
      } else if (attributes & kFileAttributeArchive) {
        err = ArchiveStore()->Set(key);
      } else {
        err = ArchiveStore()->Clear(key, static_cast<std::int64_t>(st.stx_size), MtimeNs(st));
      }
    }
  }
  ::close(fd);
  return err;
}
