#include "foundation/long_path.h"

#include "foundation/file_copy.h"
#include "foundation/file_links.h"
#include "foundation/file_tree.h"
#include "foundation/path_utils.h"
#include "platform/file_attributes.h"
#include "platform/file_name_codec.h"
#include "platform/file_system.h"
#include "platform/simulated_writes.h"
#include "platform/win_error.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Asks the file system only: no real path is resolved and no archive record read.
bool ExistsAs(const QString& path, bool followLink, bool folder) {
  return RealFileSystem().Exists(path, folder ? TEntryKind::kFolder : TEntryKind::kFile,
                                 followLink);
}

}  // namespace

bool ExtForceDirectories(const QString& path) {
  if (TSimulatedWrites::Skip(QStringLiteral("Create folder"), path)) return true;
  return CreateFolderPath(path) == kErrorSuccess;
}

std::uint32_t ExtRemoveDirectory(const QString& path) {
  if (TSimulatedWrites::Skip(QStringLiteral("Remove folder"), path)) return kErrorSuccess;
  return RealFileSystem().RemoveFolder(path);
}

std::uint32_t ExtRemoveDir(const QString& path, bool clearReadOnly) {
  if (clearReadOnly) {
    if (const std::uint32_t code = ExtChangeFileAttr(path, kFileAttributeReadOnly, true, false))
      return code;
  }
  return ExtRemoveDirectory(path);
}

bool ExtDirectoryExists(const QString& path, bool followLink) {
  return ExistsAs(path, followLink, true);
}

bool ExtIsEmptyDir(const QString& path) { return IsEmptyDir(path); }

bool ExtFileExists(const QString& path, bool followLink) {
  return ExistsAs(path, followLink, false);
}

bool ExtIsMissingPath(const QString& path) { return IsMissingPath(path); }

std::uint32_t ExtDeleteFile(const QString& path, bool clearReadOnly) {
  if (TSimulatedWrites::Skip(QStringLiteral("Delete"), path)) return kErrorSuccess;
  if (clearReadOnly) {
    if (const std::uint32_t code = ExtChangeFileAttr(path, kFileAttributeReadOnly, true, false))
      return code;
  }
  return DeleteFileEntry(path);
}

std::uint32_t ExtDeleteExistingFile(const QString& path, bool clearReadOnly) {
  if (!ExtFileExists(path, true)) return kErrorSuccess;
  return ExtDeleteFile(path, clearReadOnly);
}

bool ExtEraseFile(const QString& path, bool clearReadOnly) {
  return ExtDeleteFile(path, clearReadOnly) == kErrorSuccess;
}

std::uint32_t ExtMoveFile(const QString& oldPath, const QString& newPath) {
  if (TSimulatedWrites::Skip(QStringLiteral("Move"), oldPath + QStringLiteral(" -> ") + newPath))
    return kErrorSuccess;
  return RealFileSystem().MoveFile(oldPath, newPath);
}

std::int32_t ExtRenameFile(const QString& oldPath, const QString& newPath, std::uint32_t attributes) {
  if (TSimulatedWrites::Skip(QStringLiteral("Move"), oldPath + QStringLiteral(" -> ") + newPath))
    return 0;
  if (const std::uint32_t code = ExtMoveFile(oldPath, newPath)) return static_cast<std::int32_t>(code);
  return -static_cast<std::int32_t>(FileSetAttr(newPath, attributes, true));
}

bool ExtGetFileInfo(const QString& path, TFileInfo& info) { return GetFileInfo(path, info, false); }

bool ExtFindFileData(const QString& path, TWin32FindData& data) { return FindFileData(path, data); }

std::uint64_t ExtGetFileSize(const QString& path) { return GetFileSizeByName(path); }

std::uint32_t ExtFileGetAttr(const QString& path, bool followLink) {
  return FileGetAttr(path, followLink);
}

std::uint32_t ExtFileSetAttr(const QString& path, std::uint32_t attributes, bool followLink) {
  if (TSimulatedWrites::Skip(QStringLiteral("Set attributes"), path)) return kErrorSuccess;
  return FileSetAttr(path, attributes, followLink);
}

std::uint32_t ExtChangeFileAttr(const QString& path, std::uint32_t bits, bool clear, bool followLink) {
  if (TSimulatedWrites::Skip(QStringLiteral("Set attributes"), path)) return kErrorSuccess;
  return ChangeFileAttr(path, bits, clear, followLink);
}

bool ExtGetFileWriteTime(const QString& path, TFileTime& ft) { return GetFileWriteTime(path, ft); }

TDateTime ExtGetFileAge(const QString& path, bool followLink) { return GetFileAge(path, followLink); }

TDateTime ExtFileAgeDef(const QString& path, TDateTime def) {
  TFileAttributeData data;
  TDateTime dt = def;
  if (GetFileAttrData(path, data, false) != kErrorSuccess ||
      !TryFileTimeToLocalDateTime(data.LastWriteTime, dt)) {
    return def;
  }
  return dt;
}

std::uint32_t ExtSetDirAge(const QString& path, std::int32_t dosTime, bool followLink) {
  if (TSimulatedWrites::Skip(QStringLiteral("Set times"), path)) return kErrorSuccess;
  return SetDirAge(path, dosTime, followLink);
}

std::uint32_t ExtSetLocalWriteTime(const QString& path, TFileTime localFt, bool followLink) {
  if (TSimulatedWrites::Skip(QStringLiteral("Set times"), path)) return kErrorSuccess;
  return SetLocalWriteTime(path, localFt, followLink);
}

TDateTime ExtGetDirDateTime(const QString& path) { return GetDirDateTime(path); }

bool ExtGetDirTimestamps(const QString& path, bool followLink, TFileTimestamps& ts) {
  return GetDirTimestamps(path, followLink, ts);
}

bool ExtGetFileTimestamps(const QString& path, bool followLink, TFileTimestamps& ts) {
  return GetFileTimestamps(path, followLink, ts);
}

std::uint32_t ExtSetFileTimestamps(const QString& path, const TFileTimestamps& ts, bool check,
                                   bool followLink, bool allTimes) {
  if (TSimulatedWrites::Skip(QStringLiteral("Set times"), path)) return kErrorSuccess;
  return SetFileTimestamps(path, ts, check, followLink, allTimes);
}

std::uint32_t ExtSetDirTimestamps(const QString& path, const TFileTimestamps& ts, bool check,
                                  bool allTimes) {
  if (TSimulatedWrites::Skip(QStringLiteral("Set times"), path)) return kErrorSuccess;
  if (IsRootDir(path)) return kErrorSuccess;
  return SetFileTimestamps(path, ts, check, false, allTimes);
}

bool ExtIsReparsePoint(const QString& path) { return IsReparsePoint(path); }

std::uint32_t ExtCreateJunction(const QString& folder, const QString& target) {
  if (TSimulatedWrites::Skip(QStringLiteral("Create link"), folder)) return kErrorSuccess;
  return CreateJunction(folder, target);
}

void ExtCopyFile(const QString& source, const QString& dest, std::int32_t attributes,
                 std::int32_t bufferSize) {
  if (TSimulatedWrites::Skip(QStringLiteral("Copy"), source + QStringLiteral(" -> ") + dest))
    return;
  CopyFileExt(source, dest, attributes, bufferSize);
}

std::uint32_t ExtCopyFilePermissions(const QString& source, const QString& dest) {
  if (TSimulatedWrites::Skip(QStringLiteral("Copy permissions"), dest)) return kErrorSuccess;
  return CopyFilePermissions(source, dest);
}

std::uint32_t ExtCopyAlternateStreams(const QString& source, const QString& dest) {
  if (TSimulatedWrites::Skip(QStringLiteral("Copy streams"), dest)) return kErrorSuccess;
  return CopyAlternateStreams(source, dest);
}

int ExtDeleteOlderFiles(const QString& folder, const QString& mask, TDateTime dt) {
  if (TSimulatedWrites::Skip(QStringLiteral("Delete old files"), folder + u'/' + mask)) return 0;
  return DeleteOlderFiles(folder, mask, dt);
}

bool ExtCheckDirAccess(const QString& folder, std::uint32_t& errorCode) {
  return CheckDirAccess(folder, errorCode);
}

std::uint32_t ExtFindFirst(const QString& path, std::uint32_t attributes, TSearchRec& rec) {
  return FindFirst(path, attributes, rec);
}
