/*
 * Recognises symbolic links, finds where they lead, names open descriptors and puts a link in
 * place of an empty folder. GetLinkInfo first judges the attributes the caller passes in, then
 * takes the kind from the folder listing and the target from the file system; IsLink is the same
 * without the kind. Names are encoded to bytes before a system call and decoded after it.
 */
#include "foundation/file_links.h"

#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>

#include "foundation/file_find.h"
#include "foundation/file_info.h"
#include "foundation/file_tree.h"
#include "foundation/path_utils.h"
#include "platform/file_attributes.h"
#include "platform/file_name_codec.h"
#include "platform/file_system.h"
#include "platform/win_error.h"

namespace {

// With a trailing slash the system would look at the link's target instead of the link.
// "/a/link//" becomes "/a/link", and the length check keeps "/" whole.
QString WithoutTrailingSlash(QString path) {
  while (path.size() > 1 && path.endsWith(u'/')) path.chop(1);
  return path;
}

}  // namespace

bool IsReparsePoint(const QString& path) {
  std::uint32_t attr = 0;
  return ReadFileAttributes(path, false, attr) == 0 && (attr & kFileAttributeReparsePoint);
}

std::uint32_t GetLinkKind(const QString& path) {
  TSearchRec rec;
  const bool found = FindFirst(WithoutTrailingSlash(path), kFaAnyFile, rec) == kErrorSuccess;
  FindClose(rec);
  return found && rec.FindData.Reserved0 == kReparseTagSymlink ? kLinkKindSymbolic : kLinkKindNone;
}

bool GetLinkInfo(const QString& path, std::uint32_t attributes, QString& target,
                 std::uint32_t& kind) {
  // Both results are reset first, so the early return leaves them defined.
  target.clear();
  kind = kLinkKindNone;
  if (attributes == kInvalidFileAttributes || !(attributes & kFileAttributeReparsePoint))
    return false;
  const QString link = WithoutTrailingSlash(path);
  kind = GetLinkKind(link);
  // A dangling link has no target but still has a kind, so the function returns true with an empty
  // target.
  if (!GetLinkTarget(link, target)) target.clear();
  return kind != kLinkKindNone;
}

bool IsLink(const QString& path, std::uint32_t attributes, QString& target) {
  std::uint32_t kind = 0;
  return GetLinkInfo(path, attributes, target, kind);
}

bool GetLinkTarget(const QString& path, QString& target) {
  if (!IsReparsePoint(path)) return false;
  // realpath resolves the whole chain and fails when a part is missing. Given a null buffer it
  // allocates the result, which must be released with free.
  char* resolved = realpath(EncodeFileName(path).constData(), nullptr);
  if (!resolved) return false;
  target = DecodeFileName(QByteArray(resolved));
  free(resolved);
  return true;
}

QString GetObjectName(int fd) {
  const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
  QByteArray buffer(PATH_MAX, Qt::Uninitialized);
  const ssize_t n = ::readlink(self.constData(), buffer.data(), buffer.size());
  // readlink neither ends the text with a zero nor reports truncation, so a completely filled
  // buffer counts as a failure.
  if (n <= 0 || n >= buffer.size()) return QString();
  return DecodeFileName(buffer.left(n));
}

bool GetFileNameFromHandle(int fd, QString& name) {
  name = DevicePathToDrivePath(GetObjectName(fd));
  return !name.isEmpty();
}

QString DevicePathToDrivePath(const QString& devicePath) {
  return devicePath.startsWith(u'/') ? devicePath : QString();
}

std::uint32_t CreateJunction(IFileSystem& disk, const QString& folder, const QString& target) {
  if (disk.Exists(folder, TEntryKind::kAny, true)) {
    if (!IsEmptyDir(folder)) return kErrorDirNotEmpty;
  } else if (const std::uint32_t code = disk.CreateFolders(folder)) {
    return code;
  }
  // A relative link text would be read from the link's own folder, not the current one, so the
  // target is made absolute.
  const QString full = ExpandPath(QDir::currentPath(), target);
  if (full.isEmpty() || !disk.Exists(full, TEntryKind::kFolder, true)) return kErrorSuccess;
  const QString link = WithoutTrailingSlash(folder);
  // The folder goes just before the link is made, after the target check, so an unusable target
  // leaves it in place.
  if (const std::uint32_t code = disk.RemoveFolder(link)) return code;
  return disk.CreateLink(full, link);
}
