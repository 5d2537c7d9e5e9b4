/*
 * Deletes, counts and examines files and folders. Deleting a tree works on open folder descriptors
 * and raw entry names: EmptyFolder calls itself for each sub-folder, and one TDeleteCounts is
 * passed through the whole run to collect results. A failure does not stop the run; it is counted,
 * and the folders above the failed entry stay. Deletion by mask goes through the search routines
 * and the IFileSystem passed in, while the tree routines call the system directly.
 */
#include "foundation/file_tree.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QList>

#include "foundation/file_find.h"
#include "foundation/file_info.h"
#include "foundation/file_mask.h"
#include "foundation/path_utils.h"
#include "platform/archive_store.h"
#include "platform/dir_reader.h"
#include "platform/file_attributes.h"
#include "platform/file_name_codec.h"
#include "platform/file_system.h"
#include "platform/win_error.h"

namespace {

struct TDeleteCounts {
  int files = 0;
  int folders = 0;
  int failures = 0;
};

// Makes the folder fd listable and its entries removable for us.
void OpenUp(int fd) {
  struct stat st {};
  // Only the owner's bits are added; the mask 07777 keeps the other permission and special bits. A
  // failed change is not reported here, as the removals that it hinders are counted later.
  if (::fstat(fd, &st) == 0 && (st.st_mode & S_IRWXU) != S_IRWXU)
    ::fchmod(fd, (st.st_mode & 07777) | S_IRWXU);
}

// Opens the sub-folder name of parentFd, opening up a folder we may not list.
int OpenSubFolder(TDirReader& reader, int parentFd, const QByteArray& name) {
  int err = reader.OpenAt(parentFd, name);
  // OpenUp needs an open descriptor, which a refused folder does not give, so the mode is changed
  // by name through the parent and the open is tried once more.
  if (err == EACCES) {
    struct stat st {};
    if (::fstatat(parentFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISDIR(st.st_mode) &&
        ::fchmodat(parentFd, name.constData(), (st.st_mode & 07777) | S_IRWXU, 0) == 0) {
      err = reader.OpenAt(parentFd, name);
    }
  }
  return err;
}

// The device of an open folder; 0 when it cannot be asked.
dev_t DeviceOf(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 ? st.st_dev : 0;
}

// Empties the open folder: sub-folders first (depth first), then every other entry.
// With a device, a sub-folder of another file system (a mount point) is not entered
// and counts as a failure. Returns true when every entry is gone.
bool EmptyFolder(TDirReader& folder, TDeleteCounts& counts, dev_t device = 0) {
  // The counts are shared by the whole run, so failures from folders handled earlier must not keep
  // this one from being reported as empty.
  const int failuresBefore = counts.failures;
  OpenUp(folder.Fd());
  // All names are gathered before anything is removed, so that the removals cannot disturb the
  // listing.
  QList<QByteArray> subFolders, others;
  TDirEntry e;
  while (folder.Next(e)) {
    struct statx st {};
    // Links are not followed here, so a link to a folder lands in others and is removed as a link,
    // with its target untouched. An entry that cannot be examined goes there too, and unlinkat
    // decides.
    if (folder.Stat(e.rawName, st, false) == 0 && S_ISDIR(st.stx_mode))
      subFolders.append(e.rawName);
    else
      others.append(e.rawName);
  }
  // Next also returns false on a read error, so only this check tells a broken listing from a
  // finished one.
  if (folder.Error()) ++counts.failures;
  for (const QByteArray& name : subFolders) {
    TDirReader sub;
    // When the device cannot be asked, DeviceOf gives 0, which differs from the wanted device, so
    // the sub-folder is left alone.
    if (OpenSubFolder(sub, folder.Fd(), name) != 0 ||
        (device != 0 && DeviceOf(sub.Fd()) != device)) {
      ++counts.failures;
      continue;
    }
    // The call has already counted its failures; counting one here would report the same entry
    // again at every level above.
    if (!EmptyFolder(sub, counts, device)) continue;
    if (::unlinkat(folder.Fd(), name.constData(), AT_REMOVEDIR) == 0)
      ++counts.folders;
    else
      ++counts.failures;
  }
  bool allFiles = true;
  for (const QByteArray& name : others) {
    if (::unlinkat(folder.Fd(), name.constData(), 0) == 0) {
      ++counts.files;
    } else {
      ++counts.failures;
      allFiles = false;
    }
  }
  return allFiles && counts.failures == failuresBefore;
}

// Counts matching files in the open folder and, when asked, below it.
int CountIn(TDirReader& folder, bool withSubFolders, const QString& mask) {
  int count = 0;
  QList<QByteArray> subFolders;
  TDirEntry e;
  while (folder.Next(e)) {
    struct statx st {};
    if (folder.Stat(e.rawName, st, false) != 0) continue;
    if (S_ISDIR(st.stx_mode)) {
      if (withSubFolders) subFolders.append(e.rawName);
      continue;
    }
    struct statx target {};
    // A link to a folder is neither counted nor entered, which also keeps the walk out of link
    // cycles. A link whose target is missing fails the second Stat and counts as a file.
    const bool linkToFolder = S_ISLNK(st.stx_mode) && folder.Stat(e.rawName, target, true) == 0 &&
                              S_ISDIR(target.stx_mode);
    if (!linkToFolder && MatchMask(mask, e.name) == TMaskMatch::Match) ++count;
  }
  for (const QByteArray& name : subFolders) {
    TDirReader sub;
    // A sub-folder that cannot be opened adds nothing, so the result can be too low without any
    // sign of it.
    if (sub.OpenAt(folder.Fd(), name) == 0) count += CountIn(sub, true, mask);
  }
  return count;
}

// Deletes the files of folder that match mask and that wanted accepts.
template <typename Pred>
int DeleteMatching(IFileSystem& disk, const QString& folder, const QString& mask, Pred wanted) {
  int deleted = 0;
  TSearchRec rec;
  for (std::uint32_t r = FindFirst(JoinPath(folder, mask), kFaFiles, rec); r == kErrorSuccess;
       r = FindNext(rec)) {
    // A file that something else removed first is counted as well, because ForceDeleteFile takes a
    // missing file as success.
    if (wanted(rec) && ForceDeleteFile(disk, JoinPath(folder, rec.Name))) ++deleted;
  }
  FindClose(rec);
  return deleted;
}

}  // namespace

std::uint32_t DeleteFileEntry(IFileSystem& disk, const QString& fileName) {
  return disk.DeleteFile(fileName);
}

bool ForceDeleteFile(IFileSystem& disk, const QString& fileName) {
  const std::uint32_t code = disk.DeleteFile(fileName);
  return code == kErrorSuccess || code == kErrorFileNotFound;
}

bool DeleteExistingFile(const QString& fileName) {
  return ::unlink(EncodeFileName(fileName).constData()) == 0 || errno == ENOENT;
}

int DeleteFiles(IFileSystem& disk, const QString& folder, const QString& mask) {
  return DeleteMatching(disk, folder, mask, [](const TSearchRec&) { return true; });
}

int DeleteOlderFiles(IFileSystem& disk, const QString& folder, const QString& mask, TDateTime dt) {
  return DeleteMatching(disk, folder, mask, [dt](const TSearchRec& rec) {
    // A file written exactly at dt stays. Both sides are local date-times, so dt must be one too.
    return FileTimeToLocalDateTime(rec.FindData.LastWriteTime) < dt;
  });
}

std::uint32_t CreateFolderPath(IFileSystem& disk, const QString& path) {
  return disk.CreateFolders(path);
}

bool IsDirectory(const QString& path) {
  std::uint32_t attr = 0;
  return ReadFileAttributes(path, false, attr) == 0 && (attr & kFileAttributeDirectory);
}

bool IsEmptyDir(const QString& folder) {
  TDirReader reader;
  TDirEntry e;
  return reader.Open(folder) == 0 && !reader.Next(e) && reader.Error() == 0;
}

bool HasNoSubDirs(const QString& folder) {
  TSearchRec rec;
  // Stays true when FindFirst fails, so a folder that cannot be searched is reported as having no
  // sub-folders.
  bool none = true;
  for (std::uint32_t r = FindFirst(JoinPath(folder, QStringLiteral("*")), kFaAnyFile, rec);
       r == kErrorSuccess && none; r = FindNext(rec)) {
    none = !(rec.Attr & kFileAttributeDirectory);
  }
  FindClose(rec);
  return none;
}

int CountFiles(const QString& folder, bool withSubFolders, const QString& ext) {
  TDirReader reader;
  if (reader.Open(folder) != 0) return 0;
  return CountIn(reader, withSubFolders, ext.isEmpty() ? QStringLiteral("*") : "*." + ext);
}

bool DeleteDirectory(const QString& folder, bool deleteFolder) {
  TDirReader reader;
  if (reader.Open(folder, false) != 0) return true;  // not an existing folder
  TDeleteCounts counts;
  // No device is passed, so file systems mounted below the folder are entered and emptied too,
  // unlike in DeleteFolderTree.
  if (EmptyFolder(reader, counts) && deleteFolder) {
    if (::rmdir(EncodeFileName(folder).constData()) == 0)
      ++counts.folders;
    else
      ++counts.failures;
  }
  return counts.failures == 0;
}

TTreeDeletion DeleteFolderTree(const QString& folder) {
  TTreeDeletion result;
  const QByteArray name = EncodeFileName(GetLastDirName(folder));
  TDirReader parent;
  struct stat st {};
  // An empty name, a relative path and the root are refused before anything is touched, and this
  // counts as one failure.
  if (name.isEmpty() || !folder.startsWith(u'/') || IsRootDir(folder) ||
      parent.Open(GetParentDir(folder)) != 0 ||
      ::fstatat(parent.Fd(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    result.failures = 1;
    return result;
  }
  if (!S_ISDIR(st.st_mode)) {  // a link that stands for a folder goes as a link
    if (::unlinkat(parent.Fd(), name.constData(), 0) == 0)
      result.folders = 1;
    else
      result.failures = 1;
    return result;
  }
  TDirReader top;
  TDeleteCounts counts;
  // The device comes from the folder itself, so anything mounted below it is kept and counted as a
  // failure. The folder is removed only once it is empty, and that last step raises either folders
  // or failures.
  if (OpenSubFolder(top, parent.Fd(), name) != 0)
    ++counts.failures;
  else if (EmptyFolder(top, counts, st.st_dev))
    ++(::unlinkat(parent.Fd(), name.constData(), AT_REMOVEDIR) == 0 ? counts.folders
                                                                    : counts.failures);
  result.folders = counts.folders;
  result.files = counts.files;
  result.failures = counts.failures;
  return result;
}

bool CheckDirAccess(const QString& folder, std::uint32_t& errorCode) {
  TDirReader reader;
  const int err = reader.Open(folder);
  if (err == ENOENT || err == ENOTDIR) {
    errorCode = kErrorPathNotFound;
  } else if (err) {
    errorCode = WinErrorFromErrno(err, TErrnoSite::kFolder);
  } else {
    // Opening can succeed where reading fails, so one entry is read as a trial. In an empty folder
    // Next returns false with Error 0, which still means accessible.
    TDirEntry e;
    reader.Next(e);
    errorCode = WinErrorFromErrno(reader.Error(), TErrnoSite::kFolder);
  }
  return errorCode == kErrorSuccess;
}

bool IsDirAccessible(const QString& folder) {
  std::uint32_t code = 0;
  return CheckDirAccess(folder, code);
}

bool IsMissingPath(const QString& path) {
  struct statx st {};
  // Other errors, such as refused access, do not prove that the path is missing, so they give
  // false.
  const std::uint32_t code = WinErrorFromErrno(StatPath(path, false, st));
  return code == kErrorFileNotFound || code == kErrorPathNotFound || code == kErrorInvalidName;
}
