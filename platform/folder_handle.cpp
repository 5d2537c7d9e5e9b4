/*
 * Walks from a top folder down to one below it, then acts on names relative to the descriptor it
 * reached. OpenBelow opens the top with OpenTop and takes each further component through OpenSub.
 * When OpenSub or OpenFile fails, RefusedOrError looks at the name once more to tell a link from
 * other causes. Path is only the text by which the folder was reached and does not change when the
 * folder is renamed; RealPath asks the kernel instead. LiesDirectlyIn and NameInFolder turn a full
 * path into a name by comparing text, without a system call.
 */
#include "platform/folder_handle.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QList>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "platform/file_name_codec.h"
#include "platform/win_error.h"

namespace {

// A folder is held by a descriptor that reaches names only: it needs no read right.
constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;

// False also when the name cannot be examined; the caller then reports its own error. The call may
// change errno, which is why RefusedOrError is given err as a value.
bool IsLinkAt(int folder, const QByteArray& name) {
  struct stat st {};
  return ::fstatat(folder, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
}

// The error code of a call on name in folder that failed with err: a link in the
// name's place is refused as such, whatever the call made of it.
std::uint32_t RefusedOrError(int folder, const QByteArray& name, int err, TErrnoSite site) {
  // The error alone does not tell: ENOTDIR comes for a plain file as well as for a link opened
  // with O_DIRECTORY, and EEXIST for whatever has the name.
  if ((err == ELOOP || err == ENOTDIR || err == EEXIST) && IsLinkAt(folder, name))
    return kErrorCantResolveFileName;
  return WinErrorFromErrno(err, site);
}

// OpenBelow looks for the slash right after the top's text: with top "/top/" left as it is,
// "/top/real" would show an "r" there and not count as below. A lone "/" stays.
QString WithoutTrailingSlash(QString path) {
  while (path.size() > 1 && path.endsWith(u'/')) path.chop(1);
  return path;
}

}  // namespace

std::uint32_t TFolderHandle::OpenTop(const QString& path, TFolderHandle& out) {
  out.Path = WithoutTrailingSlash(path);
  return OpenFileDescriptor(out.Path, kFolderFlags, 0, TErrnoSite::kFolder, out.Fd);
}

std::uint32_t TFolderHandle::OpenBelow(const QString& top, const QString& path,
                                       TFolderHandle& out) {
  const QString root = WithoutTrailingSlash(top);
  const QString target = WithoutTrailingSlash(path);
  // The slash keeps a mere common beginning from counting: below "/top", "/top/real" has a slash
  // at index 4, while "/topper" has a "p" there and is opened as a top of its own.
  const bool below = target.size() > root.size() + 1 && target.startsWith(root) &&
                     (root == QLatin1String("/") || target.at(root.size()) == u'/');
  if (!below) return OpenTop(target, out);
  TFolderHandle folder;
  if (const std::uint32_t rc = OpenTop(root, folder)) return rc;
  const QByteArray rest =
      EncodeFileName(target.mid(root.size() + (root == QLatin1String("/") ? 0 : 1)));
  for (const QByteArray& name : rest.split('/')) {
    // Doubled slashes give empty components; these and "." mean the folder already reached.
    if (name.isEmpty() || name == ".") continue;
    // O_NOFOLLOW does not stop "..", which is no link and could lead out above the top.
    if (name == "..") return kErrorInvalidName;
    TFolderHandle sub;
    if (const std::uint32_t rc = folder.OpenSub(name, sub)) return rc;
    folder = std::move(sub);
  }
  out.Fd = std::move(folder.Fd);
  // The caller's spelling is kept, not the one put together on the walk, because LiesDirectlyIn
  // compares text: for "/top//real" the walk gives "/top/real", which would not match
  // "/top//real/x". If the walk fails midway, out is left untouched.
  out.Path = target;
  return 0;
}

std::uint32_t TFolderHandle::OpenSub(const QByteArray& name, TFolderHandle& out) const {
  out.Path = Path + (Path.endsWith(u'/') ? QString() : QStringLiteral("/")) + DecodeFileName(name);
  const std::uint32_t rc = OpenFileDescriptorAt(Fd.Get(), name, kFolderFlags | O_NOFOLLOW, 0,
                                                TErrnoSite::kFolder, out.Fd);
  // errno must still be that of the failed open, so no other call may come between.
  return rc == 0 ? 0 : RefusedOrError(Fd.Get(), name, errno, TErrnoSite::kFolder);
}

std::uint32_t TFolderHandle::OpenFile(const QByteArray& name, int flags, int mode,
                                      TFileDescriptor& fd) const {
  // O_CREAT alone would open an existing file, and a caller's O_TRUNC would then empty it.
  if (flags & O_CREAT) flags |= O_EXCL;
  const std::uint32_t rc =
      OpenFileDescriptorAt(Fd.Get(), name, flags | O_NOFOLLOW, mode, TErrnoSite::kFile, fd);
  return rc == 0 ? 0 : RefusedOrError(Fd.Get(), name, errno, TErrnoSite::kFile);
}

std::uint32_t TFolderHandle::CreateUnnamed(TFileDescriptor& fd) const {
  return CreateUnnamedFileAt(Fd.Get(), QByteArrayLiteral("."), fd);
}

std::uint32_t TFolderHandle::CreateBeside(TFileDescriptor& fd, QByteArray& name) const {
  // A taken name is tried again under a new one, up to 101 tries in all; then the clash itself is
  // returned. Other errors, a link in the name's place among them, end the loop at once.
  for (int attempt = 0;; ++attempt) {
    name = BesideFileName();
    const std::uint32_t rc = OpenFile(name, O_WRONLY | O_CREAT, 0666, fd);
    if (rc != kErrorFileExists || attempt == 100) return rc;
  }
}

std::uint32_t TFolderHandle::Link(int fd, const QByteArray& name) const {
  return LinkOpenFileAt(fd, Fd.Get(), name);
}

std::uint32_t TFolderHandle::LinkReplacing(int fd, const QByteArray& name) const {
  return LinkOpenFileReplacingAt(fd, Fd.Get(), name);
}

std::uint32_t TFolderHandle::Remove(const QByteArray& name, bool folder) const {
  if (::unlinkat(Fd.Get(), name.constData(), folder ? AT_REMOVEDIR : 0) == 0) return 0;
  return LastWinError(folder ? TErrnoSite::kFolder : TErrnoSite::kFile);
}

std::uint32_t TFolderHandle::Rename(const QByteArray& name, const TFolderHandle& to,
                                    const QByteArray& toName, bool replace) const {
  if (::renameat2(Fd.Get(), name.constData(), to.Fd.Get(), toName.constData(),
                  replace ? 0 : RENAME_NOREPLACE) == 0)
    return 0;
  if (errno == EEXIST) return kErrorFileExists;
  // With replace the flags are 0, so no flag can be at fault. Without it, EINVAL or ENOSYS may
  // only mean that RENAME_NOREPLACE is not supported.
  if (replace || (errno != EINVAL && errno != ENOSYS)) return LastWinError(TErrnoSite::kFolder);
  // A file system without the flag: look first, then rename.
  struct stat st {};
  // Not following links makes a dangling link count as a name that exists.
  if (::fstatat(to.Fd.Get(), toName.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0)
    return kErrorFileExists;
  if (::renameat(Fd.Get(), name.constData(), to.Fd.Get(), toName.constData()) == 0) return 0;
  return LastWinError(TErrnoSite::kFolder);
}

std::uint32_t TFolderHandle::MakeFolder(const QByteArray& name) const {
  if (::mkdirat(Fd.Get(), name.constData(), 0777) == 0) return 0;
  // The name may be taken by a file or a link too. MakeFolderBelow accepts this code and leaves it
  // to OpenSub to find out which.
  return errno == EEXIST ? kErrorAlreadyExists : LastWinError(TErrnoSite::kFolder);
}

int TFolderHandle::Status(const QByteArray& name, struct statx& st) const {
  return ::statx(Fd.Get(), name.constData(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS, &st) == 0
             ? 0
             : errno;
}

QByteArray TFolderHandle::RealPath() const {
  char buffer[PATH_MAX];
  const QByteArray self = "/proc/self/fd/" + QByteArray::number(Fd.Get());
  const ssize_t n = ::readlink(self.constData(), buffer, sizeof buffer);
  // readlink does not report a cut, so a result that fills the buffer may be incomplete and counts
  // as unknown.
  return n > 0 && n < static_cast<ssize_t>(sizeof buffer) && buffer[0] == '/'
             ? QByteArray(buffer, static_cast<qsizetype>(n))
             : QByteArray();
}

bool LiesDirectlyIn(const TFolderHandle& folder, const QString& path) {
  // Asked several times for each small file's copy: plain looks at the characters, the
  // folder's part compared as it lies in path.
  const qsizetype length = folder.Path.size();
  // At least one character must follow the slash: for folder "/top", "/top/" (5 characters) fails
  // and "/top/a" (6) passes. The length check comes first because it keeps the index and the later
  // memcmp within path.
  if (path.size() <= length + 1 || path.at(length) != u'/') return false;
  const QChar* const begin = path.constData();
  const QChar* const end = begin + path.size();
  return std::find(begin + length + 1, end, u'/') == end &&
         std::memcmp(begin, folder.Path.constData(), sizeof(QChar) * std::size_t(length)) == 0;
}

QByteArray NameInFolder(const TFolderHandle& folder, const QString& path) {
  if (!folder.Fd || !LiesDirectlyIn(folder, path)) return {};
  // The name part is encoded where it lies in path, without a copy of its own: every
  // small file's copy names its files through their folders.
  const qsizetype start = folder.Path.size() + 1;
  // The raw string only borrows path's characters; it must not outlive this expression.
  return EncodeFileName(QString::fromRawData(path.constData() + start, path.size() - start));
}
