#include "platform/file_attributes.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>

#include "platform/archive_store.h"
#include "platform/file_descriptor.h"
#include "platform/file_name_codec.h"

namespace {

std::int64_t MtimeNs(const struct statx& st) {
  return static_cast<std::int64_t>(st.stx_mtime.tv_sec) * 1000000000 + st.stx_mtime.tv_nsec;
}

QByteArray WithoutTrailingSlashes(QByteArray bytes) {
  while (bytes.size() > 1 && bytes.endsWith('/')) bytes.chop(1);
  return bytes;
}

QByteArray LastComponent(const QByteArray& path) {
  const QByteArray p = WithoutTrailingSlashes(path);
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

// The kernel's absolute name of the object open at fd as /proc tells it (with
// " (deleted)" after the name of an object that has none), or an empty array when
// /proc cannot tell it (not mounted, a name too long).
QByteArray KernelName(int fd) {
  char link[32];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char name[PATH_MAX];
  const ssize_t n = readlink(link, name, sizeof name);
  if (n <= 0 || n >= static_cast<ssize_t>(sizeof name) || name[0] != '/') return QByteArray();
  return QByteArray(name, n);
}

// The kernel's name of the object open at fd, or an empty array when /proc cannot
// tell it or the object was deleted.
QByteArray NameOfDescriptor(int fd) {
  QByteArray result = KernelName(fd);
  if (result.endsWith(" (deleted)")) return QByteArray();  // realpath decides then
  return result;
}

// The canonical absolute path of path, links followed: what realpath gives. realpath
// reads every component as a possible link, one path walk per component; the
// kernel's name of the object, once it is open, costs one walk.
QByteArray CanonicalPath(const QByteArray& path) {
  const TFileDescriptor fd(::open(path.isEmpty() ? "." : path.constData(), O_PATH | O_CLOEXEC));
  if (fd) {
    QByteArray name = NameOfDescriptor(fd.Get());
    if (!name.isEmpty()) return name;
  }
  return RealPath(path);
}

// The key of the object at bytes whose last component is not a link to follow: its
// canonical folder and its own name.
QByteArray KeyInFolder(const QByteArray& bytes) {
  const QByteArray name = LastComponent(bytes);
  const qsizetype slash = bytes.lastIndexOf('/');
  const QByteArray folder =
      CanonicalPath(slash < 0 ? QByteArray(".") : bytes.left(slash ? slash : 1));
  if (folder.isEmpty()) return QByteArray();
  return folder == "/" ? folder + name : folder + '/' + name;
}

constexpr unsigned kStatMask = STATX_BASIC_STATS | STATX_BTIME;

bool SameObject(const struct statx& a, const struct statx& b) {
  return a.stx_ino == b.stx_ino && a.stx_dev_major == b.stx_dev_major &&
         a.stx_dev_minor == b.stx_dev_minor;
}

// A folder whose canonical name a thread looked up last. Copies ask for the keys of
// many files in the same folder, one after the other, and the kernel's name of an
// open file costs more than a check that the remembered name still holds.
struct TFolderMemo {
  QByteArray text;         // the folder as it was given
  QByteArray canonical;    // its canonical name with a trailing "/"
  struct statx status {};  // the folder itself, where the check needs it
};
thread_local TFolderMemo t_sourceFolder;
thread_local TFolderMemo t_destFolder;

// A path split into its folder as given ("." for none) and its last component.
void SplitPath(const QByteArray& bytes, QByteArray& folder, QByteArray& name) {
  const qsizetype slash = bytes.lastIndexOf('/');
  folder = slash < 0 ? QByteArray(".") : bytes.left(slash ? slash : 1);
  name = bytes.mid(slash + 1);
}

}  // namespace

namespace {

// The attributes that follow from the status, and from the name: hidden says that it
// starts with "." and is neither "." nor "..".
std::uint32_t AttributesOfStatus(const struct statx& st, bool hidden, bool linkToFolder) {
  std::uint32_t attr = 0;
  if (!(st.stx_mode & S_IWUSR)) attr |= kFileAttributeReadOnly;
  if (hidden) attr |= kFileAttributeHidden;
  if (S_ISDIR(st.stx_mode)) attr |= kFileAttributeDirectory;
  if (S_ISLNK(st.stx_mode)) {
    attr |= kFileAttributeReparsePoint;
    if (linkToFolder) attr |= kFileAttributeDirectory;
    attr &= ~kFileAttributeReadOnly;  // a link's own permissions mean nothing
  }
  return attr ? attr : kFileAttributeNormal;
}

std::uint32_t WithArchiveFromRecord(std::uint32_t attr, const struct statx& st,
                                    const TArchiveStore::TRecord* record) {
  if (S_ISREG(st.stx_mode) &&
      TArchiveStore::IsSet(record, static_cast<std::int64_t>(st.stx_size), MtimeNs(st)))
    attr = (attr & ~kFileAttributeNormal) | kFileAttributeArchive;
  return attr;
}

}  // namespace

std::uint32_t AttributesWithoutArchive(const struct statx& st, const QByteArray& name,
                                       bool linkToFolder) {
  return AttributesOfStatus(st, name.startsWith('.') && name != "." && name != "..", linkToFolder);
}

std::uint32_t AttributesWithoutArchive(const struct statx& st, QStringView name,
                                       bool linkToFolder) {
  // The encoding keeps "." as it is: the text starts with it where the bytes do.
  return AttributesOfStatus(st, name.startsWith(u'.') && name != u"." && name != u"..",
                            linkToFolder);
}

std::uint32_t AttributesFromStatus(const struct statx& st, const QByteArray& name,
                                   const QByteArray& archiveKey, bool linkToFolder) {
  std::uint32_t attr = AttributesWithoutArchive(st, name, linkToFolder);
  if (S_ISREG(st.stx_mode) &&
      ArchiveStore()->IsSet(archiveKey, static_cast<std::int64_t>(st.stx_size), MtimeNs(st))) {
    attr = (attr & ~kFileAttributeNormal) | kFileAttributeArchive;
  }
  return attr;
}

std::uint32_t AttributesFromRecord(const struct statx& st, const QByteArray& name,
                                   const TArchiveStore::TRecord* record, bool linkToFolder) {
  return WithArchiveFromRecord(AttributesWithoutArchive(st, name, linkToFolder), st, record);
}

std::uint32_t AttributesFromRecord(const struct statx& st, QStringView name,
                                   const TArchiveStore::TRecord* record, bool linkToFolder) {
  return WithArchiveFromRecord(AttributesWithoutArchive(st, name, linkToFolder), st, record);
}

std::uint32_t AttributesFromRecords(const struct statx& st, const QByteArray& name,
                                    const QHash<QByteArray, TArchiveStore::TRecord>& records,
                                    bool linkToFolder) {
  const auto found = records.constFind(name);
  return AttributesFromRecord(st, name, found == records.constEnd() ? nullptr : &*found,
                              linkToFolder);
}

int ReadOpenFileStatus(int fd, struct statx& st) {
  return statx(fd, "", AT_EMPTY_PATH, kStatMask, &st) == 0 ? 0 : errno;
}

int ReadFileStatus(const QString& path, struct statx& st) {
  return statx(AT_FDCWD, EncodeFileName(path).constData(), AT_SYMLINK_NOFOLLOW, kStatMask, &st) == 0
             ? 0
             : errno;
}

QByteArray ArchiveKeyOfOpenFile(int fd, const QString& path, const struct statx& status) {
  QByteArray folder, name;
  SplitPath(EncodeFileName(path), folder, name);
  TFolderMemo& memo = t_sourceFolder;
  if (!name.isEmpty() && memo.text == folder) {
    // The remembered folder holds: its entry of that name (not followed) is the very
    // object that is open.
    const QByteArray key = memo.canonical + name;
    struct statx st {};
    if (statx(AT_FDCWD, key.constData(), AT_SYMLINK_NOFOLLOW, STATX_INO, &st) == 0 &&
        SameObject(st, status))
      return key;
  }
  const QByteArray key = NameOfDescriptor(fd);
  if (key.isEmpty()) return ArchiveKey(path, true);
  if (!name.isEmpty() && key.endsWith('/' + name)) {
    memo.text = folder;
    memo.canonical = key.chopped(name.size());
  }
  return key;
}

QByteArray ArchiveKeyBesideOpenFile(int fd, const QString& path) {
  QByteArray folder, name;
  SplitPath(WithoutTrailingSlashes(EncodeFileName(path)), folder, name);
  TFolderMemo& memo = t_destFolder;
  // The remembered folder holds when the folder text still leads to the same folder.
  struct statx st {};
  const bool known = statx(AT_FDCWD, folder.constData(), 0, STATX_INO, &st) == 0;
  if (known && memo.text == folder && SameObject(st, memo.status)) return memo.canonical + name;
  // The kernel's name of a file without a name yet still tells its folder: only the
  // last component is made up ("#inode (deleted)").
  const QByteArray kernelName = KernelName(fd);
  const qsizetype slash = kernelName.lastIndexOf('/');
  if (slash < 0) return ArchiveKey(path, false);
  memo.text = known ? folder : QByteArray();
  memo.canonical = kernelName.left(slash + 1);
  memo.status = st;
  return memo.canonical + name;
}

QByteArray ArchiveKey(const QString& path, bool followLink) {
  const QByteArray bytes = WithoutTrailingSlashes(EncodeFileName(path));
  const QByteArray name = LastComponent(bytes);
  if (followLink || name == "." || name == ".." || name == "/") return CanonicalPath(bytes);
  return KeyInFolder(bytes);
}

void ForgetMissingFolder(const QString& folder) {
  QByteArray bytes = WithoutTrailingSlashes(EncodeFileName(folder));
  struct statx st {};
  if (bytes.isEmpty() || statx(AT_FDCWD, bytes.constData(), AT_SYMLINK_NOFOLLOW, 0, &st) == 0 ||
      errno != ENOENT)
    return;
  // Up to the nearest ancestor that exists; what is below it is missing.
  QByteArray missing;
  for (;;) {
    const qsizetype slash = bytes.lastIndexOf('/');
    const QByteArray name = bytes.mid(slash + 1);
    if (name != "." && name != ".." && !name.isEmpty())
      missing = missing.isEmpty() ? name : name + '/' + missing;
    else
      return;  // ".." cannot be told without its folder
    bytes = slash < 0 ? QByteArray(".") : bytes.left(slash ? slash : 1);
    if (statx(AT_FDCWD, bytes.constData(), 0, 0, &st) == 0) break;
    if (errno != ENOENT || slash <= 0) return;
  }
  const QByteArray base = CanonicalPath(bytes);
  if (base.isEmpty()) return;
  ArchiveStore()->ForgetTree(base.endsWith('/') ? base + missing : base + '/' + missing);
}

namespace {

// ReadFileAttributes; for a copy (ReadCopyAttributes) the archive bit of a regular file
// is set without asking the store.
int ReadAttributes(const QString& path, bool followLink, bool copy, std::uint32_t& attributes,
                   struct statx* stOut) {
  if (path.isEmpty()) return ENOENT;
  const QByteArray bytes = EncodeFileName(path);
  // Looked at without following first: an object that is no link is the same either
  // way, and the key of a regular file is then its canonical folder plus its name.
  struct statx st {};
  if (statx(AT_FDCWD, bytes.constData(), AT_SYMLINK_NOFOLLOW, kStatMask, &st) != 0) return errno;
  const bool isLink = S_ISLNK(st.stx_mode);
  bool linkToFolder = false;
  if (isLink) {
    struct statx target {};
    const int err = statx(AT_FDCWD, bytes.constData(), 0, kStatMask, &target) == 0 ? 0 : errno;
    if (followLink) {
      if (err) return err;
      st = target;
    } else {
      linkToFolder = err == 0 && S_ISDIR(target.stx_mode);
    }
  }
  if (copy) {
    attributes = AttributesWithoutArchive(st, LastComponent(bytes), linkToFolder);
    if (S_ISREG(st.stx_mode))
      attributes = (attributes & ~kFileAttributeNormal) | kFileAttributeArchive;
  } else {
    QByteArray key;
    if (S_ISREG(st.stx_mode)) {
      const QByteArray trimmed = WithoutTrailingSlashes(bytes);
      key = isLink ? CanonicalPath(trimmed) : KeyInFolder(trimmed);
    }
    attributes = AttributesFromStatus(st, LastComponent(bytes), key, linkToFolder);
  }
  if (stOut) *stOut = st;
  return 0;
}

}  // namespace

int ReadFileAttributes(const QString& path, bool followLink, std::uint32_t& attributes,
                       struct statx* stOut) {
  return ReadAttributes(path, followLink, false, attributes, stOut);
}

int ReadCopyAttributes(const QString& path, std::uint32_t& attributes) {
  return ReadAttributes(path, false, true, attributes, nullptr);
}

std::uint32_t CopyAttributesOfMode(const QString& path, mode_t mode) {
  struct statx st {};
  st.stx_mode = static_cast<std::uint16_t>(S_IFREG | (mode & 07777));
  // The name part alone counts (called for every copy), and as text: the encoding keeps
  // "/" and ".", so it is the last component of the encoded path.
  QStringView name(path);
  while (name.size() > 1 && name.endsWith(u'/')) name.chop(1);
  name = name.mid(name.lastIndexOf(u'/') + 1);
  const std::uint32_t attributes = AttributesWithoutArchive(st, name, false);
  return (attributes & ~kFileAttributeNormal) | kFileAttributeArchive;
}

namespace {

// The attribute write on the object held by fd (an O_PATH descriptor): the object cannot
// be swapped for a link between looking at it and changing it. keyOf gives the archive
// store's key where the descriptor's own name cannot be told.
template <typename KeyOf>
int WriteHeldAttributes(int fd, std::uint32_t attributes, KeyOf keyOf) {
  struct statx st {};
  int err = statx(fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS, &st) == 0 ? 0 : errno;
  if (err != 0 || S_ISLNK(st.stx_mode)) return err;
  mode_t mode = st.stx_mode & 07777;
  if (attributes & kFileAttributeReadOnly)
    mode &= ~(S_IWUSR | S_IWGRP | S_IWOTH);
  else
    mode |= S_IWUSR;
  const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
  if (mode != (st.stx_mode & 07777) && chmod(self.constData(), mode) != 0) return errno;
  if (!S_ISREG(st.stx_mode)) return 0;
  // The descriptor holds the regular file itself: its name is the key.
  QByteArray key = NameOfDescriptor(fd);
  if (key.isEmpty()) key = keyOf();
  if (key.isEmpty()) return ENOENT;
  if (attributes & kFileAttributeArchive) return ArchiveStore()->Set(key);
  return ArchiveStore()->Clear(key, static_cast<std::int64_t>(st.stx_size), MtimeNs(st));
}

}  // namespace

int WriteFileAttributes(const QString& path, std::uint32_t attributes, bool followLink) {
  const TFileDescriptor opened(
      ::open(EncodeFileName(path).constData(), O_PATH | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW)));
  if (!opened) return errno;
  return WriteHeldAttributes(opened.Get(), attributes,
                             [&] { return ArchiveKey(path, followLink); });
}

int WriteFileAttributesAt(int folderFd, const QByteArray& name, std::uint32_t attributes) {
  const TFileDescriptor opened(
      ::openat(folderFd, name.constData(), O_PATH | O_CLOEXEC | O_NOFOLLOW));
  if (!opened) return errno;
  return WriteHeldAttributes(opened.Get(), attributes, [] { return QByteArray(); });
}
