#pragma once
// The file operations that the copy engine and the runs call for every file. Each one
// works on the disk it is given (platform/file_system.h): the program's start or the
// run's constructor passes the real one down, a test a disk that fails where it wants.
// Linux paths need no special long form, so paths go unchanged to the disk or the
// routine named (foundation/file_info.h, file_tree.h, file_links.h, file_copy.h,
// file_find.h); results are as there: Windows error codes (0 = success), Booleans or
// values. Listings (ExtIsEmptyDir, ExtGetFileInfo, ExtFindFileData, ExtCheckDirAccess,
// ExtFindFirst) read the folder itself through the file layer: the disk has no
// listing. Thread-safe.
#include <QString>
#include <cstdint>

#include "foundation/file_find.h"
#include "foundation/file_info.h"

class IFileSystem;

bool ExtForceDirectories(IFileSystem& disk, const QString& path);
// Removes an empty folder.
std::uint32_t ExtRemoveDirectory(IFileSystem& disk, const QString& path);
// With clearReadOnly, first clears the read-only bit (link not followed) and returns
// its error if any.
std::uint32_t ExtRemoveDir(IFileSystem& disk, const QString& path, bool clearReadOnly);
bool ExtDirectoryExists(IFileSystem& disk, const QString& path, bool followLink);
bool ExtIsEmptyDir(const QString& path);
// The path exists and is not a folder (with followLink: leads to an existing file).
bool ExtFileExists(IFileSystem& disk, const QString& path, bool followLink);
bool ExtIsMissingPath(IFileSystem& disk, const QString& path);
// With clearReadOnly, first clears the read-only bit (link not followed) and returns
// its error if any (2 for a missing file); then deletes the file (a link as a link).
std::uint32_t ExtDeleteFile(IFileSystem& disk, const QString& path, bool clearReadOnly);
// 0 when no file exists there (links followed), else ExtDeleteFile.
std::uint32_t ExtDeleteExistingFile(IFileSystem& disk, const QString& path, bool clearReadOnly);
bool ExtEraseFile(IFileSystem& disk, const QString& path, bool clearReadOnly);
// Moves or renames; never replaces an existing newPath (183 then). 2 when oldPath
// does not exist, 17 across file systems, else 0 or the Windows error code.
std::uint32_t ExtMoveFile(IFileSystem& disk, const QString& oldPath, const QString& newPath);
// ExtMoveFile; after a successful move sets attributes on the new name (links
// followed) and returns that step's error negated, so a negative result tells an
// attribute failure after a successful move.
std::int32_t ExtRenameFile(IFileSystem& disk, const QString& oldPath, const QString& newPath,
                           std::uint32_t attributes);
bool ExtGetFileInfo(const QString& path, TFileInfo& info);
bool ExtFindFileData(const QString& path, TWin32FindData& data);
std::uint64_t ExtGetFileSize(IFileSystem& disk, const QString& path);
std::uint32_t ExtFileGetAttr(IFileSystem& disk, const QString& path, bool followLink);
std::uint32_t ExtFileSetAttr(IFileSystem& disk, const QString& path, std::uint32_t attributes,
                             bool followLink);
std::uint32_t ExtChangeFileAttr(IFileSystem& disk, const QString& path, std::uint32_t bits,
                                bool clear, bool followLink);
bool ExtGetFileWriteTime(IFileSystem& disk, const QString& path, TFileTime& ft);
TDateTime ExtGetFileAge(IFileSystem& disk, const QString& path, bool followLink);
// The local date-time of the last write (link not followed), else def.
TDateTime ExtFileAgeDef(IFileSystem& disk, const QString& path, TDateTime def);
std::uint32_t ExtSetDirAge(IFileSystem& disk, const QString& path, std::int32_t dosTime,
                           bool followLink);
std::uint32_t ExtSetLocalWriteTime(IFileSystem& disk, const QString& path, TFileTime localFt,
                                   bool followLink);
TDateTime ExtGetDirDateTime(IFileSystem& disk, const QString& path);
bool ExtGetDirTimestamps(IFileSystem& disk, const QString& path, bool followLink,
                         TFileTimestamps& ts);
bool ExtGetFileTimestamps(IFileSystem& disk, const QString& path, bool followLink,
                          TFileTimestamps& ts);
std::uint32_t ExtSetFileTimestamps(IFileSystem& disk, const QString& path,
                                   const TFileTimestamps& ts, bool check, bool followLink,
                                   bool allTimes);
// 0 without change for the root folder; else SetFileTimestamps without following links.
std::uint32_t ExtSetDirTimestamps(IFileSystem& disk, const QString& path, const TFileTimestamps& ts,
                                  bool check, bool allTimes);
bool ExtIsReparsePoint(IFileSystem& disk, const QString& path);
std::uint32_t ExtCreateJunction(IFileSystem& disk, const QString& folder, const QString& target);
// CopyFileExt: raises ECopyError.
void ExtCopyFile(IFileSystem& disk, const QString& source, const QString& dest,
                 std::int32_t attributes, std::int32_t bufferSize);
std::uint32_t ExtCopyFilePermissions(IFileSystem& disk, const QString& source, const QString& dest);
std::uint32_t ExtCopyAlternateStreams(IFileSystem& disk, const QString& source,
                                      const QString& dest);
int ExtDeleteOlderFiles(IFileSystem& disk, const QString& folder, const QString& mask,
                        TDateTime dt);
bool ExtCheckDirAccess(const QString& folder, std::uint32_t& errorCode);
std::uint32_t ExtFindFirst(const QString& path, std::uint32_t attributes, TSearchRec& rec);
