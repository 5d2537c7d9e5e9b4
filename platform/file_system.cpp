/*
 * Carries out the operations of IFileSystem on the real disk. The methods for an open folder ask
 * NameInFolder for the name of the path in it and work through the folder's descriptor; when that
 * name is empty they fall back to the method that takes the whole path. Where
 * TSimulatedWrites::Skip answers true, opening or creating a file for writing is refused with
 * access denied, while moves, deletions and changes of properties report success with nothing
 * done. Calls on a descriptor do not ask, since a simulated run is given none for writing here.
 */
#include "platform/file_system.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <tuple>

#include "platform/archive_store.h"
#include "platform/dir_reader.h"
#include "platform/file_attributes.h"
#include "platform/file_name_codec.h"
#include "platform/file_properties.h"
#include "platform/simulated_writes.h"
#include "platform/stall_free_reads.h"
#include "platform/trash.h"
#include "platform/win_error.h"

namespace {

// What a TOpenMode means to open(2), with the site that decides whether "not found" names a file
// or a folder.
struct TOpenFlags {
  int flags;
  TErrnoSite site;
};

// kCreate and kCreateWrite both empty an existing file, but name a missing path differently: the
// first as a folder, the second as a file. kCreateNew fails when the name is taken.
TOpenFlags FlagsOf(TOpenMode mode) {
  switch (mode) {
    case TOpenMode::kRead:
      return {O_RDONLY, TErrnoSite::kFile};
    case TOpenMode::kWrite:
      return {O_WRONLY, TErrnoSite::kFile};
    case TOpenMode::kReadWrite:
      return {O_RDWR, TErrnoSite::kFile};
    case TOpenMode::kCreate:
      return {O_RDWR | O_CREAT | O_TRUNC, TErrnoSite::kFolder};
    case TOpenMode::kCreateWrite:
      return {O_WRONLY | O_CREAT | O_TRUNC, TErrnoSite::kFile};
    case TOpenMode::kCreateNew:
      return {O_WRONLY | O_CREAT | O_EXCL, TErrnoSite::kFile};
  }
  // Reached only by a value outside the enumeration; it opens for reading, which changes nothing.
  return {O_RDONLY, TErrnoSite::kFile};
}

// Its only state is the cache of MayStall, guarded by m_kindsMutex; everything else goes straight
// to the system or to the helpers of platform/.
class TRealFileSystem final : public IFileSystem {
 public:
  // O_PATH gives a descriptor for lookups only, so a folder that may not be read opens too. The
  // error code is lost: the caller sees just nullptr.
  std::shared_ptr<const TOpenFolder> OpenFolder(const QString& path) override {
    TFileDescriptor fd;
    if (OpenFileDescriptor(path, O_PATH | O_DIRECTORY, 0, TErrnoSite::kFolder, fd) != 0)
      return nullptr;
    return std::make_shared<const TOpenFolder>(TOpenFolder{path, std::move(fd)});
  }
  // Unlike OpenFolder this keeps the error code. On failure folder is left as the caller passed
  // it, so the return value must be checked, not the pointer.
  std::uint32_t OpenFolderBelow(const QString& top, const QString& path,
                                std::shared_ptr<const TOpenFolder>& folder) override {
    auto opened = std::make_shared<TOpenFolder>();
    if (const std::uint32_t rc = TFolderHandle::OpenBelow(top, path, *opened)) return rc;
    folder = std::move(opened);
    return 0;
  }
  std::uint32_t OpenInFolder(const TOpenFolder& folder, const QString& path, TOpenMode mode,
                             TFileDescriptor& fd) override {
    const QByteArray name = NameInFolder(folder, path);
    // Open asks about simulation itself, so the fallback comes before the question below and a
    // write is not asked about twice. The other methods for an open folder keep the same order.
    if (name.isEmpty()) return Open(path, mode, fd);
    const TOpenFlags f = FlagsOf(mode);
    if (mode == TOpenMode::kRead)
      return OpenFileDescriptorAt(folder.Fd.Get(), name, f.flags, 0666, f.site, fd);
    if (TSimulatedWrites::Skip(QStringLiteral("Write"), path)) return kErrorAccessDenied;
    // Only a new file is made here: nothing is cut, nor written through a link.
    return folder.OpenFile(name, f.flags & ~O_TRUNC, 0666, fd);
  }
  // A link is reported as itself in the fallback, since followLink is passed as false.
  int StatusInFolder(const TOpenFolder& folder, const QString& path, struct statx& st) override {
    const QByteArray name = NameInFolder(folder, path);
    return name.isEmpty() ? StatusOf(path, false, st) : StatAt(folder.Fd.Get(), name, st);
  }
  std::uint32_t SetAttributesInFolder(const TOpenFolder& folder, const QString& path,
                                      std::uint32_t attributes) override {
    const QByteArray name = NameInFolder(folder, path);
    if (name.isEmpty()) return SetAttributes(path, attributes, false);
    if (TSimulatedWrites::Skip(QStringLiteral("Set attributes"), path)) return kErrorSuccess;
    return WinErrorFromErrno(WriteFileAttributesAt(folder.Fd.Get(), name, attributes));
  }
  std::uint32_t RemoveInFolder(const TOpenFolder& folder, const QString& path) override {
    const QByteArray name = NameInFolder(folder, path);
    if (name.isEmpty()) return Remove(path);
    if (TSimulatedWrites::Skip(QStringLiteral("Delete"), path)) return kErrorSuccess;
    return folder.Remove(name);
  }
  std::uint32_t RemoveFolderInFolder(const TOpenFolder& folder, const QString& path) override {
    const QByteArray name = NameInFolder(folder, path);
    if (name.isEmpty()) return RemoveFolder(path);
    if (TSimulatedWrites::Skip(QStringLiteral("Remove folder"), path)) return kErrorSuccess;
    return folder.Remove(name, true);
  }
  // Works through the descriptors only when both names are found; with one missing, both ends go
  // by path. Without replace the fallback is MoveFile, which refuses an existing target just as
  // Rename does here.
  std::uint32_t MoveInFolder(const TOpenFolder& fromFolder, const QString& from,
                             const TOpenFolder& toFolder, const QString& to,
                             bool replace) override {
    const QByteArray fromName = NameInFolder(fromFolder, from);
    const QByteArray toName = NameInFolder(toFolder, to);
    if (fromName.isEmpty() || toName.isEmpty())
      return replace ? Rename(from, to, true) : MoveFile(from, to);
    if (TSimulatedWrites::Skip(QStringLiteral("Move"), from + QStringLiteral(" -> ") + to))
      return kErrorSuccess;
    const std::uint32_t rc = fromFolder.Rename(fromName, toFolder, toName, replace);
    // Callers of this branch see a taken target as kErrorAlreadyExists; other codes pass
    // unchanged.
    return rc == kErrorFileExists ? kErrorAlreadyExists : rc;
  }
  std::uint32_t CreateUnnamedInFolder(const TOpenFolder& folder, TFileDescriptor& fd) override {
    // There is no file name to look up here, so the missing descriptor itself selects the way by
    // path.
    if (!folder.Fd) return CreateUnnamedIn(folder.Path, fd);
    if (TSimulatedWrites::Skip(QStringLiteral("Write"), folder.Path)) return kErrorAccessDenied;
    return folder.CreateUnnamed(fd);
  }
  // Needs no question about simulation: fd comes from creating an unnamed file, which a simulated
  // run refuses.
  std::uint32_t LinkInFolder(int fd, const TOpenFolder& folder, const QString& path) override {
    const QByteArray name = NameInFolder(folder, path);
    return name.isEmpty() ? Link(fd, path) : folder.Link(fd, name);
  }
  std::uint32_t LinkReplacingInFolder(int fd, const TOpenFolder& folder,
                                      const QString& path) override {
    const QByteArray name = NameInFolder(folder, path);
    return name.isEmpty() ? LinkReplacing(fd, path) : folder.LinkReplacing(fd, name);
  }
  // A skipped write must fail rather than report success, because fd would hold no file for the
  // caller to write to. Reading goes ahead in a simulated run too.
  std::uint32_t Open(const QString& path, TOpenMode mode, TFileDescriptor& fd) override {
    if (mode != TOpenMode::kRead && TSimulatedWrites::Skip(QStringLiteral("Write"), path))
      return kErrorAccessDenied;
    const TOpenFlags f = FlagsOf(mode);
    return OpenFileDescriptor(path, f.flags, 0666, f.site, fd);
  }
  std::uint32_t CreateUnnamedIn(const QString& folder, TFileDescriptor& fd) override {
    if (TSimulatedWrites::Skip(QStringLiteral("Write"), folder)) return kErrorAccessDenied;
    return CreateUnnamedFileIn(folder, fd);
  }
  std::uint32_t CreateBeside(const QString& target, TFileDescriptor& fd, QString& name) override {
    if (TSimulatedWrites::Skip(QStringLiteral("Write"), target)) return kErrorAccessDenied;
    return CreateFileBeside(target, 0666, fd, name);
  }
  std::uint32_t CreateBesideInFolder(const TOpenFolder& folder, const QString& target,
                                     TFileDescriptor& fd, QString& name) override {
    if (NameInFolder(folder, target).isEmpty()) return CreateBeside(target, fd, name);
    if (TSimulatedWrites::Skip(QStringLiteral("Write"), target)) return kErrorAccessDenied;
    QByteArray raw;
    const std::uint32_t rc = folder.CreateBeside(fd, raw);
    // Avoids a doubled slash at the root: for a file x, the folder "/" gives "/x" and "/a" gives
    // "/a/x". On failure name stays unchanged.
    const QString sep = folder.Path.endsWith(u'/') ? QString() : QStringLiteral("/");
    if (rc == 0) name = folder.Path + sep + DecodeFileName(raw);
    return rc;
  }
  std::uint32_t Link(int fd, const QString& path) override { return LinkOpenFile(fd, path); }
  std::uint32_t LinkReplacing(int fd, const QString& path) override {
    return LinkOpenFileReplacing(fd, path);
  }
  std::uint32_t Rename(const QString& from, const QString& to, bool replace) override {
    if (TSimulatedWrites::Skip(QStringLiteral("Move"), from + QStringLiteral(" -> ") + to))
      return kErrorSuccess;
    return RenameFileTo(from, to, replace);
  }
  std::uint32_t Remove(const QString& path) override {
    if (TSimulatedWrites::Skip(QStringLiteral("Delete"), path)) return kErrorSuccess;
    return RemoveFileName(path);
  }
  // Any failure to read the status counts as not existing, a folder on the way that may not be
  // searched included. With kAny and followLink false, a link whose target is missing still
  // exists.
  bool Exists(const QString& path, TEntryKind kind, bool followLink) override {
    struct statx st {};
    if (StatPath(path, followLink, st) != 0) return false;
    if (kind == TEntryKind::kAny) return true;
    bool folder = S_ISDIR(st.stx_mode);
    // A link to a folder counts as a folder, as its attributes say (file_attributes.h).
    struct statx target {};
    if (S_ISLNK(st.stx_mode))
      folder = StatPath(path, true, target) == 0 && S_ISDIR(target.stx_mode);
    // Whatever is not a folder answers to the other kind: a regular file, a device, or a link
    // whose target is missing.
    return folder == (kind == TEntryKind::kFolder);
  }
  int Status(int fd, struct statx& st) override { return ReadOpenFileStatus(fd, st); }
  int StatusOf(const QString& path, bool followLink, struct statx& st) override {
    return StatPath(path, followLink, st);
  }
  std::uint32_t Read(int fd, void* buffer, std::int64_t count, std::int64_t& done) override {
    return ReadDescriptor(fd, buffer, count, done);
  }
  std::uint32_t Write(int fd, const void* buffer, std::int64_t count, std::int64_t& done) override {
    return WriteDescriptor(fd, buffer, count, done);
  }
  std::int64_t CopyRange(int in, int out, std::int64_t count, std::uint32_t& error) override {
    return CopyFileRange(in, out, count, error);
  }
  // Also lengthens a file; the added part reads as zeros.
  std::uint32_t SetSize(int fd, std::int64_t size) override {
    return ::ftruncate(fd, size) == 0 ? kErrorSuccess : LastWinError();
  }
  std::uint32_t SyncData(int fd) override { return SyncFileData(fd); }

  std::uint32_t MoveFile(const QString& from, const QString& to) override {
    if (TSimulatedWrites::Skip(QStringLiteral("Move"), from + QStringLiteral(" -> ") + to))
      return kErrorSuccess;
    const QByteArray a = EncodeFileName(from);
    struct stat st {};
    // Asked first to tell two cases apart: a missing source fails here, whereas "not found" from
    // the rename then points to the destination's folder. lstat looks at a link itself, so a link
    // without a target can be moved.
    if (::lstat(a.constData(), &st) != 0) return LastWinError();
    // The kernel refuses atomically when `to` exists, so nothing is ever replaced.
    if (::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, EncodeFileName(to).constData(),
                    RENAME_NOREPLACE) != 0)
      return LastWinError(TErrnoSite::kFolder);
    return kErrorSuccess;
  }
  std::uint32_t CreateFolders(const QString& path) override;
  std::uint32_t DeleteFile(const QString& path) override {
    if (TSimulatedWrites::Skip(QStringLiteral("Delete"), path)) return kErrorSuccess;
    // The key is taken while the file still exists, and the store is touched only after the unlink
    // succeeded, so a failed deletion leaves it as it was.
    const QByteArray key = ArchiveKey(path, false);
    if (::unlink(EncodeFileName(path).constData()) != 0) return LastWinError();
    if (!key.isEmpty()) ArchiveStore()->Set(key);
    return kErrorSuccess;
  }
  // rmdir takes only an empty folder, so contents must be removed first; a link to a folder is
  // refused.
  std::uint32_t RemoveFolder(const QString& path) override {
    if (TSimulatedWrites::Skip(QStringLiteral("Remove folder"), path)) return kErrorSuccess;
    if (::rmdir(EncodeFileName(path).constData()) != 0) return LastWinError(TErrnoSite::kFolder);
    return kErrorSuccess;
  }
  // All failures give the same invalid value, so a caller cannot learn the cause here.
  std::uint32_t GetAttributes(const QString& path, bool followLink) override {
    std::uint32_t attr = 0;
    return ReadFileAttributes(path, followLink, attr) == 0 ? attr : kInvalidFileAttributes;
  }
  std::uint32_t SetAttributes(const QString& path, std::uint32_t attributes,
                              bool followLink) override {
    if (TSimulatedWrites::Skip(QStringLiteral("Set attributes"), path)) return kErrorSuccess;
    return WinErrorFromErrno(WriteFileAttributes(path, attributes, followLink));
  }
  // times[0] is the access time and times[1] the modification time, the order utimensat expects.
  std::uint32_t SetTimes(const QString& path, const struct timespec times[2],
                         bool followLink) override {
    if (TSimulatedWrites::Skip(QStringLiteral("Set times"), path)) return kErrorSuccess;
    if (path.isEmpty()) return kErrorFileNotFound;
    const int flags = followLink ? 0 : AT_SYMLINK_NOFOLLOW;
    if (::utimensat(AT_FDCWD, EncodeFileName(path).constData(), times, flags) != 0)
      return LastWinError();
    return kErrorSuccess;
  }
  std::uint32_t SetOpenFileTimes(int fd, const struct timespec times[2]) override {
    // Only a file this run created is open for writing: a simulated run has none.
    return ::futimens(fd, times) == 0 ? kErrorSuccess : LastWinError();
  }
  std::uint32_t CopyPermissions(const QString& source, const QString& dest) override {
    if (TSimulatedWrites::Skip(QStringLiteral("Copy permissions"), dest)) return kErrorSuccess;
    return CopyFilePermissions(source, dest);
  }
  std::uint32_t CopyAlternateStreams(const QString& source, const QString& dest) override {
    if (TSimulatedWrites::Skip(QStringLiteral("Copy streams"), dest)) return kErrorSuccess;
    // The leading :: selects the free function of file_properties.h; without it this method would
    // call itself without end.
    return ::CopyAlternateStreams(source, dest);
  }
  std::uint32_t CopySummary(const QString&, const QString&) override { return kErrorSuccess; }
  // The target is stored as text and not looked up, so it may be relative or missing. An existing
  // path is not replaced: symlink fails then.
  std::uint32_t CreateLink(const QString& target, const QString& path) override {
    if (TSimulatedWrites::Skip(QStringLiteral("Create link"), path)) return kErrorSuccess;
    if (::symlink(EncodeFileName(target).constData(), EncodeFileName(path).constData()) != 0)
      return LastWinError(TErrnoSite::kFolder);
    return kErrorSuccess;
  }
  std::uint32_t SetMode(const QString& path, std::uint32_t mode) override {
    if (TSimulatedWrites::Skip(QStringLiteral("Set attributes"), path)) return kErrorSuccess;
    // The mask cuts off file type bits, so a whole st_mode may be passed. chmod follows a link at
    // path.
    if (::chmod(EncodeFileName(path).constData(), static_cast<mode_t>(mode & 07777)) != 0)
      return LastWinError();
    return kErrorSuccess;
  }
  // Answers true in any doubt: when the status or the kind of file system cannot be read, or the
  // entry's type is not stall-free. Links are followed, so the answer is about the target.
  bool MayStall(const QString& path) override {
    const QByteArray name = EncodeFileName(path);
    struct statx st {};
    if (statx(AT_FDCWD, name.constData(), 0, STATX_TYPE | STATX_MNT_ID, &st) != 0 ||
        !IsStallFreeEntry(st.stx_mode))
      return true;
    // The kind of file system, asked once per mount: by device and mount together, as
    // a mount that replaced an unmounted one may get either number again.
    const TMountKey key{st.stx_dev_major, st.stx_dev_minor,
                        (st.stx_mask & STATX_MNT_ID) ? st.stx_mnt_id : 0};
    {
      // Held for the lookup only, not during statfs below, which may itself block on a hanging
      // mount and would hold up every other caller.
      std::lock_guard lock(m_kindsMutex);
      if (const auto it = m_stallFree.find(key); it != m_stallFree.end()) return !it->second;
    }
    struct statfs fs {};
    if (::statfs(name.constData(), &fs) != 0) return true;
    const bool stallFree = IsStallFreeFileSystem(static_cast<std::int64_t>(fs.f_type));
    std::lock_guard lock(m_kindsMutex);
    // Two threads may have asked about the same mount at once; emplace keeps the first entry, and
    // each returns its own answer.
    m_stallFree.emplace(key, stallFree);
    return !stallFree;
  }

 private:
  using TMountKey = std::tuple<std::uint32_t, std::uint32_t, std::uint64_t>;
  std::mutex m_kindsMutex;
  // One entry for each mount met, true when its file system is stall-free. Nothing is removed
  // while the object lives.
  std::map<TMountKey, bool> m_stallFree;
};

// Folders made before a failure stay, and calling it for a folder that exists succeeds.
std::uint32_t TRealFileSystem::CreateFolders(const QString& path) {
  if (TSimulatedWrites::Skip(QStringLiteral("Create folder"), path)) return kErrorSuccess;
  const QByteArray bytes = EncodeFileName(path);
  // Also catches a path holding U+0000, which encodes to no bytes.
  if (bytes.isEmpty()) return kErrorPathNotFound;
  // Create each component in turn; one that exists must be a folder (or lead to one).
  for (qsizetype end = bytes.indexOf('/', 1);; end = bytes.indexOf('/', end + 1)) {
    // The search starts at index 1 to pass over the root's slash: "/a/b" makes "/a", then "/a/b"
    // once no slash is left.
    const QByteArray part = end < 0 ? bytes : bytes.left(end);
    // EEXIST passes even when a file has the name: in the middle of the path the next mkdir then
    // fails, and at the end the stat below finds it.
    if (::mkdir(part.constData(), 0777) != 0 && errno != EEXIST)
      return LastWinError(TErrnoSite::kFolder);
    if (end < 0) break;
  }
  struct stat st {};
  // Follows links, so a link to a folder counts as the folder wanted.
  if (::stat(bytes.constData(), &st) != 0) return LastWinError(TErrnoSite::kFolder);
  return S_ISDIR(st.st_mode) ? kErrorSuccess : kErrorAlreadyExists;
}

}  // namespace

// The default for file systems without a version of their own: top is ignored and path is opened
// directly. As OpenFolder gives no code, each failure becomes kErrorPathNotFound, and folder is
// then null.
std::uint32_t IFileSystem::OpenFolderBelow(const QString& /*top*/, const QString& path,
                                           std::shared_ptr<const TOpenFolder>& folder) {
  folder = OpenFolder(path);
  return folder ? kErrorSuccess : kErrorPathNotFound;
}

// TRealFileSystem does not override this, so it serves the real disk too. An empty name sends the
// whole path to MoveToTrash, as in the other folder methods.
std::uint32_t IFileSystem::TrashInFolder(const TOpenFolder& folder, const QString& path) {
  const QByteArray name = NameInFolder(folder, path);
  return static_cast<std::uint32_t>(name.isEmpty() ? MoveToTrash(path)
                                                   : MoveToTrashIn(folder, name));
}

// Built on the first call, which the language makes safe between threads. All callers share the
// one object and so its cache of mounts; it is destroyed at program exit, so destructors of other
// static objects must not rely on it.
IFileSystem& RealFileSystem() {
  static TRealFileSystem disk;
  return disk;
}
