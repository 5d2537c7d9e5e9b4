/*
 * Wraps file operations in thin functions that keep two kinds of calls apart. Functions that
 * change the disk ask TSimulatedWrites::Skip, directly or through another wrapper, before their
 * first change; when it returns true they report success and leave the disk alone. Otherwise they
 * hand over to the IFileSystem given or to a helper routine, and pass its result on. Queries never
 * ask Skip. Those that need a size, a time or the folder bit mostly go through AttrDataOf, which
 * turns one status call into Windows-style attribute data.
 */
#include "foundation/long_path.h"

#include <sys/stat.h>

#include "foundation/disk_times.h"
#include "foundation/file_copy.h"
#include "foundation/file_links.h"
#include "foundation/file_tree.h"
#include "foundation/path_utils.h"
#include "platform/file_attributes.h"
#include "platform/file_system.h"
#include "platform/simulated_writes.h"
#include "platform/win_error.h"

namespace {

// Asks the file system only: no real path is resolved and no archive record read.
bool ExistsAs(IFileSystem& disk, const QString& path, bool followLink, bool folder) {
  return disk.Exists(path, folder ? TEntryKind::kFolder : TEntryKind::kFile, followLink);
}

// Sizes and times of path as disk sees them; of the attributes only the folder bit,
// which a link not followed has when it leads to a folder (platform/file_attributes.h).
std::uint32_t AttrDataOf(IFileSystem& disk, const QString& path, bool followLink,
                         TFileAttributeData& data) {
  // Cleared before the status call, so a caller that ignores the error reads zeros and not values
  // from an earlier path.
  data = TFileAttributeData();
  struct statx st {};
  if (const int err = disk.StatusOf(path, followLink, st)) return WinErrorFromErrno(err);
  // A followed link already shows its target's mode, so S_ISDIR settles it. For a link not
  // followed the mode is only "link", and the disk is asked whether that link counts as a folder.
  const bool folder = S_ISDIR(st.stx_mode) ||
                      (S_ISLNK(st.stx_mode) && disk.Exists(path, TEntryKind::kFolder, false));
  StatusToAttrData(st, folder ? kFileAttributeDirectory : 0, data);
  return kErrorSuccess;
}

// The three times of path when it is a folder exactly when isFolder says so.
bool TimestampsOf(IFileSystem& disk, const QString& path, bool isFolder, bool followLink,
                  TFileTimestamps& ts) {
  // Reset comes first so that ts holds no times of an earlier path when the status fails or the
  // kind is wrong.
  ts.Reset();
  TFileAttributeData data;
  // Both sides must agree: a folder asked for as a file fails here just like a missing path, and
  // ts stays reset.
  if (AttrDataOf(disk, path, followLink, data) == kErrorSuccess &&
      ((data.FileAttributes & kFileAttributeDirectory) != 0) == isFolder) {
    AttrDataToTimestamps(data, ts);
  }
  return ts.Valid;
}

}  // namespace

// A skipped creation also returns true, so true does not prove that the folder is on the disk.
bool ExtForceDirectories(IFileSystem& disk, const QString& path) {
  if (TSimulatedWrites::Skip(QStringLiteral("Create folder"), path)) return true;
  return CreateFolderPath(disk, path) == kErrorSuccess;
}

std::uint32_t ExtRemoveDirectory(IFileSystem& disk, const QString& path) {
  if (TSimulatedWrites::Skip(QStringLiteral("Remove folder"), path)) return kErrorSuccess;
  return disk.RemoveFolder(path);
}

// Does not ask Skip itself, because both steps do so on their own: a simulated call with
// clearReadOnly passes through Skip twice, as "Set attributes" and as "Remove folder". If the bit
// cannot be cleared, the folder is not touched further.
std::uint32_t ExtRemoveDir(IFileSystem& disk, const QString& path, bool clearReadOnly) {
  if (clearReadOnly) {
    if (const std::uint32_t code =
            ExtChangeFileAttr(disk, path, kFileAttributeReadOnly, true, false))
      return code;
  }
  return ExtRemoveDirectory(disk, path);
}

bool ExtDirectoryExists(IFileSystem& disk, const QString& path, bool followLink) {
  return ExistsAs(disk, path, followLink, true);
}

bool ExtIsEmptyDir(const QString& path) { return IsEmptyDir(path); }

// False does not mean that the name is free: a folder of that name also gives false, and so does a
// dangling link when followLink is set.
bool ExtFileExists(IFileSystem& disk, const QString& path, bool followLink) {
  return ExistsAs(disk, path, followLink, false);
}

// Tells "not there" from "could not be looked at": an access error, for example, gives false. The
// link itself is examined, so a dangling link is not missing.
bool ExtIsMissingPath(IFileSystem& disk, const QString& path) {
  struct statx st {};
  const std::uint32_t code = WinErrorFromErrno(disk.StatusOf(path, false, st));
  return code == kErrorFileNotFound || code == kErrorPathNotFound || code == kErrorInvalidName;
}

std::uint32_t ExtDeleteFile(IFileSystem& disk, const QString& path, bool clearReadOnly) {
  // Asked before the read-only bit is cleared, so a simulated deletion is a single "Delete" step
  // and the attribute change below is not reached.
  if (TSimulatedWrites::Skip(QStringLiteral("Delete"), path)) return kErrorSuccess;
  if (clearReadOnly) {
    if (const std::uint32_t code =
            ExtChangeFileAttr(disk, path, kFileAttributeReadOnly, true, false))
      return code;
  }
  return DeleteFileEntry(disk, path);
}

std::uint32_t ExtDeleteExistingFile(IFileSystem& disk, const QString& path, bool clearReadOnly) {
  // Links are followed here but not by the deletion. A dangling link or a folder therefore counts
  // as "no file", stays where it is and gives success.
  if (!ExtFileExists(disk, path, true)) return kErrorSuccess;
  return ExtDeleteFile(disk, path, clearReadOnly);
}

// Folds every error code into false; call ExtDeleteFile where the reason matters.
bool ExtEraseFile(IFileSystem& disk, const QString& path, bool clearReadOnly) {
  return ExtDeleteFile(disk, path, clearReadOnly) == kErrorSuccess;
}

std::uint32_t ExtMoveFile(IFileSystem& disk, const QString& oldPath, const QString& newPath) {
  if (TSimulatedWrites::Skip(QStringLiteral("Move"), oldPath + QStringLiteral(" -> ") + newPath))
    return kErrorSuccess;
  return disk.MoveFile(oldPath, newPath);
}

std::int32_t ExtRenameFile(IFileSystem& disk, const QString& oldPath, const QString& newPath,
                           std::uint32_t attributes) {
  // This check is needed although ExtMoveFile has its own. Without it a skipped move would come
  // back as success and SetAttributes would then really change whatever stands at newPath.
  if (TSimulatedWrites::Skip(QStringLiteral("Move"), oldPath + QStringLiteral(" -> ") + newPath))
    return 0;
  if (const std::uint32_t code = ExtMoveFile(disk, oldPath, newPath))
    return static_cast<std::int32_t>(code);
  // The sign tells the two steps apart: 183 means the move failed and the file kept its old name,
  // while -5 means it has the new name but its attributes could not be set. Zero stays zero.
  return -static_cast<std::int32_t>(disk.SetAttributes(newPath, attributes, true));
}

bool ExtGetFileInfo(const QString& path, TFileInfo& info) { return GetFileInfo(path, info, false); }

bool ExtFindFileData(const QString& path, TWin32FindData& data) { return FindFileData(path, data); }

// Returns 0 for an empty file and also when the status cannot be read, so 0 alone does not tell
// the two apart. A link gives the size of its target.
std::uint64_t ExtGetFileSize(IFileSystem& disk, const QString& path) {
  TFileAttributeData data;
  return AttrDataOf(disk, path, true, data) == kErrorSuccess ? AttrDataFileSize(data) : 0;
}

std::uint32_t ExtFileGetAttr(IFileSystem& disk, const QString& path, bool followLink) {
  return disk.GetAttributes(path, followLink);
}

std::uint32_t ExtFileSetAttr(IFileSystem& disk, const QString& path, std::uint32_t attributes,
                             bool followLink) {
  if (TSimulatedWrites::Skip(QStringLiteral("Set attributes"), path)) return kErrorSuccess;
  return disk.SetAttributes(path, attributes, followLink);
}

// With clear set, bits are taken off, as the two deleting functions above do with the read-only
// bit.
std::uint32_t ExtChangeFileAttr(IFileSystem& disk, const QString& path, std::uint32_t bits,
                                bool clear, bool followLink) {
  if (TSimulatedWrites::Skip(QStringLiteral("Set attributes"), path)) return kErrorSuccess;
  return ChangeFileAttr(disk, path, bits, clear, followLink);
}

bool ExtGetFileWriteTime(IFileSystem& disk, const QString& path, TFileTime& ft) {
  TFileAttributeData data;
  const bool ok = AttrDataOf(disk, path, true, data) == kErrorSuccess;
  // On failure ft is overwritten with 0 and does not keep the caller's value.
  ft = ok ? data.LastWriteTime : 0;
  return ok;
}

TDateTime ExtGetFileAge(IFileSystem& disk, const QString& path, bool followLink) {
  return GetFileAge(disk, path, followLink);
}

TDateTime ExtFileAgeDef(IFileSystem& disk, const QString& path, TDateTime def) {
  TFileAttributeData data;
  TDateTime dt = def;
  // Returns def itself in both failure cases, so whatever a failed conversion leaves in dt does
  // not matter.
  if (AttrDataOf(disk, path, false, data) != kErrorSuccess ||
      !TryFileTimeToLocalDateTime(data.LastWriteTime, dt)) {
    return def;
  }
  return dt;
}

std::uint32_t ExtSetDirAge(IFileSystem& disk, const QString& path, std::int32_t dosTime,
                           bool followLink) {
  if (TSimulatedWrites::Skip(QStringLiteral("Set times"), path)) return kErrorSuccess;
  return SetDirAge(disk, path, dosTime, followLink);
}

std::uint32_t ExtSetLocalWriteTime(IFileSystem& disk, const QString& path, TFileTime localFt,
                                   bool followLink) {
  if (TSimulatedWrites::Skip(QStringLiteral("Set times"), path)) return kErrorSuccess;
  return SetLocalWriteTime(disk, path, localFt, followLink);
}

// Gives 0 when the path is missing, is not a folder or has a time that cannot be converted. Links
// are followed, so a link to a folder yields the folder's own time.
TDateTime ExtGetDirDateTime(IFileSystem& disk, const QString& path) {
  TFileAttributeData data;
  TDateTime dt = 0;
  return AttrDataOf(disk, path, true, data) == kErrorSuccess &&
                 (data.FileAttributes & kFileAttributeDirectory) &&
                 TryFileTimeToLocalDateTime(data.LastWriteTime, dt)
             ? dt
             : 0;
}

// Differs from ExtGetFileTimestamps only in the kind it accepts; a file here gives false and a
// reset ts.
bool ExtGetDirTimestamps(IFileSystem& disk, const QString& path, bool followLink,
                         TFileTimestamps& ts) {
  return TimestampsOf(disk, path, true, followLink, ts);
}

bool ExtGetFileTimestamps(IFileSystem& disk, const QString& path, bool followLink,
                          TFileTimestamps& ts) {
  return TimestampsOf(disk, path, false, followLink, ts);
}

std::uint32_t ExtSetFileTimestamps(IFileSystem& disk, const QString& path,
                                   const TFileTimestamps& ts, bool check, bool followLink,
                                   bool allTimes) {
  if (TSimulatedWrites::Skip(QStringLiteral("Set times"), path)) return kErrorSuccess;
  return SetFileTimestamps(disk, path, ts, check, followLink, allTimes);
}

std::uint32_t ExtSetDirTimestamps(IFileSystem& disk, const QString& path, const TFileTimestamps& ts,
                                  bool check, bool allTimes) {
  if (TSimulatedWrites::Skip(QStringLiteral("Set times"), path)) return kErrorSuccess;
  // Returns before ts is looked at, so even an empty ts gives success for the root folder.
  if (IsRootDir(path)) return kErrorSuccess;
  return SetFileTimestamps(disk, path, ts, check, false, allTimes);
}

// Symbolic links are what counts as a reparse point here. A path whose status cannot be read gives
// false, not an error.
bool ExtIsReparsePoint(IFileSystem& disk, const QString& path) {
  struct statx st {};
  return disk.StatusOf(path, false, st) == 0 && S_ISLNK(st.stx_mode);
}

std::uint32_t ExtCreateJunction(IFileSystem& disk, const QString& folder, const QString& target) {
  if (TSimulatedWrites::Skip(QStringLiteral("Create link"), folder)) return kErrorSuccess;
  return CreateJunction(disk, folder, target);
}

void ExtCopyFile(IFileSystem& disk, const QString& source, const QString& dest,
                 std::int32_t attributes, std::int32_t bufferSize) {
  // There is no return value, so a skipped copy looks to the caller like a finished one although
  // dest was not written.
  if (TSimulatedWrites::Skip(QStringLiteral("Copy"), source + QStringLiteral(" -> ") + dest))
    return;
  CopyFileExt(disk, source, dest, attributes, bufferSize);
}

std::uint32_t ExtCopyFilePermissions(IFileSystem& disk, const QString& source,
                                     const QString& dest) {
  // Only dest is named to Skip, since source is merely read.
  if (TSimulatedWrites::Skip(QStringLiteral("Copy permissions"), dest)) return kErrorSuccess;
  return disk.CopyPermissions(source, dest);
}

std::uint32_t ExtCopyAlternateStreams(IFileSystem& disk, const QString& source,
                                      const QString& dest) {
  if (TSimulatedWrites::Skip(QStringLiteral("Copy streams"), dest)) return kErrorSuccess;
  return disk.CopyAlternateStreams(source, dest);
}

int ExtDeleteOlderFiles(IFileSystem& disk, const QString& folder, const QString& mask,
                        TDateTime dt) {
  if (TSimulatedWrites::Skip(QStringLiteral("Delete old files"), folder + u'/' + mask)) return 0;
  return DeleteOlderFiles(disk, folder, mask, dt);
}

bool ExtCheckDirAccess(const QString& folder, std::uint32_t& errorCode) {
  return CheckDirAccess(folder, errorCode);
}

std::uint32_t ExtFindFirst(const QString& path, std::uint32_t attributes, TSearchRec& rec) {
  return FindFirst(path, attributes, rec);
}
