#include "platform/trash.h"

#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QStandardPaths>
#include <cerrno>
#include <optional>

#include "platform/file_descriptor.h"
#include "platform/file_name_codec.h"
#include "platform/folder_handle.h"
#include "platform/simulated_writes.h"
#include "platform/volume_system.h"

namespace {

constexpr int kNotFound = 2;
constexpr int kRefused = 5;
constexpr int kMaxNameTries = 10000;
constexpr qsizetype kNameMax = NAME_MAX;
const QByteArray kInfoSuffix = ".trashinfo";

// The two folders of one trash, open, and what the Path keys are relative to (empty for
// absolute keys).
struct TTrashFolders {
  TFileDescriptor files;
  TFileDescriptor info;
  QByteArray keyBase;
};

bool IsUnreserved(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_' || c == '.' || c == '~' || c == '/';
}

int OpenFolderAt(int at, const QByteArray& name) {
  return ::openat(at, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Makes (when missing) and opens the folder name in at; a link or a folder of another
// user is refused.
TFileDescriptor OwnFolderAt(int at, const QByteArray& name) {
  if (::mkdirat(at, name.constData(), 0700) != 0 && errno != EEXIST) return TFileDescriptor();
  TFileDescriptor fd(OpenFolderAt(at, name));
  struct stat st {};
  if (!fd || ::fstat(fd.Get(), &st) != 0 || st.st_uid != ::geteuid()) return TFileDescriptor();
  return fd;
}

bool OpenFilesAndInfo(TTrashFolders& trash, int root) {
  trash.files = OwnFolderAt(root, "files");
  trash.info = OwnFolderAt(root, "info");
  return trash.files && trash.info;
}

QByteArray RealPath(const QByteArray& path) {
  char* real = ::realpath(path.constData(), nullptr);
  if (!real) return {};
  QByteArray out(real);
  ::free(real);
  return out;
}

// The longest mount point that holds realPath; "/" when the table is empty.
QByteArray MountPointOf(const QByteArray& realPath, const QList<TMountEntry>& mounts) {
  QByteArray best = "/";
  for (const TMountEntry& mount : mounts) {
    const QByteArray point = EncodeFileName(mount.mountPoint);
    const bool holds = point == "/" || realPath == point || realPath.startsWith(point + '/');
    if (holds && point.size() > best.size()) best = point;
  }
  return best;
}

QByteArray HomeTrashPath() {
  QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  if (data.isEmpty()) data = QDir::homePath() + QStringLiteral("/.local/share");
  return EncodeFileName(data + QStringLiteral("/Trash"));
}

std::optional<TTrashFolders> HomeTrash(const QByteArray& trashPath) {
  const QByteArray parent = trashPath.left(trashPath.lastIndexOf('/'));
  if (!QDir().mkpath(DecodeFileName(parent))) return std::nullopt;
  // The home trash may be a link the user made; only its own folders must be real.
  if (::mkdir(trashPath.constData(), 0700) != 0 && errno != EEXIST) return std::nullopt;
  TFileDescriptor root(::open(trashPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  TTrashFolders trash;
  if (!root || !OpenFilesAndInfo(trash, root.Get())) return std::nullopt;
  return trash;
}

// The user's folder in a volume's shared trash ".Trash", which the administrator makes
// with the sticky bit so that users cannot remove each other's folders. A ".Trash" that
// is a link, no folder or without the sticky bit is not used.
TFileDescriptor SharedTrashRoot(int top) {
  TFileDescriptor shared(OpenFolderAt(top, ".Trash"));
  struct stat st {};
  if (!shared || ::fstat(shared.Get(), &st) != 0 || (st.st_mode & S_ISVTX) == 0)
    return TFileDescriptor();
  return OwnFolderAt(shared.Get(), QByteArray::number(::geteuid()));
}

// A volume's shared trash when it has a usable one, else the user's own ".Trash-<uid>".
std::optional<TTrashFolders> VolumeTrash(const QByteArray& mountPoint) {
  TFileDescriptor top(::open(mountPoint.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!top) return std::nullopt;
  TFileDescriptor root = SharedTrashRoot(top.Get());
  if (!root) root = OwnFolderAt(top.Get(), ".Trash-" + QByteArray::number(::geteuid()));
  TTrashFolders trash;
  if (!root || !OpenFilesAndInfo(trash, root.Get())) return std::nullopt;
  trash.keyBase = mountPoint;
  return trash;
}

// The trash for an item whose folder (links resolved) is realFolder: the home trash
// (made when missing) when it lies on the same mount, else the mount's own.
std::optional<TTrashFolders> TrashFor(const QByteArray& realFolder,
                                      const QList<TMountEntry>& mounts) {
  const QByteArray mount = MountPointOf(realFolder, mounts);
  const QByteArray homePath = HomeTrashPath();
  std::optional<TTrashFolders> home = HomeTrash(homePath);
  if (home && MountPointOf(RealPath(homePath), mounts) == mount) return home;
  return VolumeTrash(mount);
}

QByteArray KeyOf(const QByteArray& absolute, const QByteArray& base) {
  if (base.isEmpty()) return absolute;
  if (base == "/") return absolute.mid(1);
  return absolute.mid(base.size() + 1);
}

// The name in the trash for try number n: the item's name, then "<name>.2", "<name>.3"
// ...; shortened so that the info file's name fits the file system.
QByteArray TrashName(const QByteArray& base, int n) {
  const QByteArray suffix = n == 1 ? QByteArray() : '.' + QByteArray::number(n);
  const qsizetype room = kNameMax - kInfoSuffix.size() - suffix.size();
  return base.left(room) + suffix;
}

bool WriteAll(int fd, const QByteArray& data) {
  qsizetype done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.constData() + done, static_cast<size_t>(data.size() - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += n;
  }
  return true;
}

// Renames name in folder to target in trash without replacing anything; false with
// errno set on failure (EEXIST when target is taken).
bool RenameNoReplace(int folder, const QByteArray& name, int trash, const QByteArray& target) {
  if (::renameat2(folder, name.constData(), trash, target.constData(), RENAME_NOREPLACE) == 0)
    return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the flag: look first, then rename.
  struct stat st {};
  if (::fstatat(trash, target.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    errno = EEXIST;
    return false;
  }
  return ::renameat(folder, name.constData(), trash, target.constData()) == 0;
}

enum class TStep { Done, NameTaken, Failed, Gone };

// One try with the name in the trash: the info file first, then the item.
TStep TryName(const TTrashFolders& trash, int folder, const QByteArray& base,
              const QByteArray& name, const QByteArray& info) {
  const QByteArray infoName = name + kInfoSuffix;
  TFileDescriptor fd(::openat(trash.info.Get(), infoName.constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!fd) return errno == EEXIST ? TStep::NameTaken : TStep::Failed;
  if (!WriteAll(fd.Get(), info) || fd.Close() != 0) {
    ::unlinkat(trash.info.Get(), infoName.constData(), 0);
    return TStep::Failed;
  }
  if (RenameNoReplace(folder, base, trash.files.Get(), name)) return TStep::Done;
  const int error = errno;
  ::unlinkat(trash.info.Get(), infoName.constData(), 0);
  if (error == EEXIST || error == ENOTEMPTY) return TStep::NameTaken;
  return error == ENOENT ? TStep::Gone : TStep::Failed;
}

// Moves the entry base of the folder open at folder, which lies at realFolder (its
// links resolved), into the trash of its mount.
int TrashItemIn(int folder, const QByteArray& realFolder, const QByteArray& base,
                const IVolumeSystem& volumes) {
  if (base.isEmpty() || base == "." || base == ".." || base.contains('/')) return kRefused;
  if (folder < 0 || realFolder.isEmpty()) return kRefused;
  struct stat st {};
  if (::fstatat(folder, base.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
    return errno == ENOENT || errno == ENOTDIR ? kNotFound : kRefused;
  const std::optional<TTrashFolders> trash = TrashFor(realFolder, volumes.Mounts());
  if (!trash) return kRefused;
  const QByteArray absolute = (realFolder == "/" ? QByteArray() : realFolder) + '/' + base;
  const QByteArray info =
      TrashInfoText(KeyOf(absolute, trash->keyBase), QDateTime::currentDateTime());
  for (int n = 1; n <= kMaxNameTries; ++n) {
    switch (TryName(*trash, folder, base, TrashName(base, n), info)) {
      case TStep::Done:
        return 0;
      case TStep::Gone:
        return kNotFound;
      case TStep::Failed:
        return kRefused;
      case TStep::NameTaken:
        break;
    }
  }
  return kRefused;
}

int TrashItem(const QByteArray& path, const IVolumeSystem& volumes) {
  const qsizetype slash = path.lastIndexOf('/');
  const QByteArray folderPath = slash < 0 ? QByteArray(".") : slash == 0 ? "/" : path.left(slash);
  const QByteArray realFolder = RealPath(folderPath);
  if (realFolder.isEmpty()) return kRefused;
  const TFileDescriptor folder(OpenFolderAt(AT_FDCWD, realFolder));
  return TrashItemIn(folder.Get(), realFolder, path.mid(slash + 1), volumes);
}

}  // namespace

QByteArray TrashPathEncode(const QByteArray& path) {
  static const char kHex[] = "0123456789ABCDEF";
  QByteArray out;
  out.reserve(path.size());
  for (const char c : path) {
    if (IsUnreserved(c)) {
      out.append(c);
      continue;
    }
    const auto byte = static_cast<unsigned char>(c);
    out.append('%').append(kHex[byte >> 4]).append(kHex[byte & 0x0f]);
  }
  return out;
}

QByteArray TrashInfoText(const QByteArray& path, const QDateTime& deleted) {
  return "[Trash Info]\nPath=" + TrashPathEncode(path) + "\nDeletionDate=" +
         deleted.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1() + '\n';
}

int MoveToTrash(const QString& path) { return MoveToTrash(path, DefaultVolumeSystem()); }

int MoveToTrash(const QString& path, const IVolumeSystem& volumes) {
  if (TSimulatedWrites::Skip(QStringLiteral("Move to the Trash"), path)) return 0;
  QByteArray bytes = EncodeFileName(path);
  while (bytes.size() > 1 && bytes.endsWith('/')) bytes.chop(1);
  struct stat st {};
  if (bytes.isEmpty() || ::lstat(bytes.constData(), &st) != 0)
    return bytes.isEmpty() || errno == ENOENT || errno == ENOTDIR ? kNotFound : kRefused;
  return TrashItem(bytes, volumes);
}

int MoveToTrashIn(const TFolderHandle& folder, const QByteArray& name) {
  return MoveToTrashIn(folder, name, DefaultVolumeSystem());
}

int MoveToTrashIn(const TFolderHandle& folder, const QByteArray& name,
                  const IVolumeSystem& volumes) {
  if (TSimulatedWrites::Skip(QStringLiteral("Move to the Trash"),
                             folder.Path + u'/' + DecodeFileName(name)))
    return 0;
  return TrashItemIn(folder.Fd.Get(), folder.RealPath(), name, volumes);
}
