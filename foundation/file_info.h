#pragma once
// Times, attributes and sizes of files and folders by path. Results are Windows
// error codes (platform/win_error.h; 0 = success) or documented defaults; nothing
// throws. Attributes follow platform/file_attributes.h (the archive bit comes from
// the per-user archive-attribute store). The creation time is the file system's
// birth time where it keeps one (else the last-write time); Linux cannot set it, so
// the setters leave it alone. Setters never follow a link unless asked to.
// All routines are thread-safe.
#include <QHash>
#include <QString>
#include <cstdint>

#include "foundation/file_find.h"
#include "foundation/file_time.h"

class IFileSystem;

// One directory entry.
struct TFileInfo {
  QString Name;                // no folder
  TDateTime CreationTime = 0;  // local; 1980-01-01 when it cannot be converted
  TDateTime DateTime = 0;      // last write, local
  TFileTime FileTime = 0;      // last write, UTC
  std::int64_t Size = 0;
  std::uint32_t Attr = 0;  // all bits set when the path was not found
  std::uint32_t Res = 0;   // reparse tag of a link
  bool PlainFile = false;  // as TSearchRec::PlainFile (false when not listed)
};

// Attribute data of path; with followLink a link gives its target's data. 0 or the
// Windows error code.
std::uint32_t GetFileAttrData(const QString& path, TFileAttributeData& data, bool followLink);
// True when the folder listing finds path and it is not a folder.
bool FindFileData(const QString& path, TWin32FindData& data);
// Size with links followed; 0 on error.
std::uint64_t GetFileSizeByName(const QString& path);

// Last-write time, links followed; false and 0 when unreadable.
bool GetFileWriteTime(const QString& path, TFileTime& ft);
// Sets only the last-write time of path (a link itself, not its target) on disk. With
// check, a time that cannot be converted or lies more than a day ahead becomes the
// current time. 0 or the Windows error code.
std::uint32_t SetFileWriteTime(IFileSystem& disk, const QString& path, TFileTime ft, bool check);
// Last write (links followed) as a date-time without zone conversion; 0 when unreadable.
TDateTime GetFileDateTime(const QString& path);

// Fills info from the first entry that path (which may hold wildcards) lists,
// skipping folders unless includeFolders. Not found: empty name, both date-times the
// current local time, FileTime the current time, size 0, Attr all bits, Res 0.
bool GetFileInfo(const QString& path, TFileInfo& info, bool includeFolders);
bool GetFileInfoValues(const QString& path, std::int64_t& size, TFileTime& fileTime,
                       std::uint32_t& attr, std::uint32_t& reparseTag, bool includeFolders);
void SearchRecToFileInfo(const TSearchRec& rec, TFileInfo& info);
// info of a link as its folder lists it (the link itself) takes the size and times of
// the file the link points to, which a copy of the link holds; its attributes stay.
// False, info unchanged, when the target cannot be read (a dangling link).
bool TakeLinkTargetData(const QString& path, TFileInfo& info);
// The entries of folder other than folders, by name, as GetFileInfo gives each of them
// but without the archive bit (the store is not consulted: for copies whose archive
// state means nothing). A missing folder holds none. False when the folder cannot be
// read to its end.
bool ReadFolderFiles(const QString& folder, QHash<QString, TFileInfo>& files);

void AttrDataToTimestamps(const TFileAttributeData& data, TFileTimestamps& ts);
// The three times when the attributes can be read and the path is a folder exactly
// when isFolder says so; else an invalid, all-zero record. Returns ts.Valid.
bool GetTimestamps(const QString& path, bool isFolder, bool followLink, TFileTimestamps& ts);
bool GetDirTimestamps(const QString& path, bool followLink, TFileTimestamps& ts);
// Setting times (SetFileTimestamps) goes through a disk: foundation/disk_times.h.

// Folder times in local time.
bool GetDirLocalTime(const QString& path, TDateTime& dt);  // links followed
TDateTime GetDirDateTime(const QString& path);             // 0 when missing
std::int32_t GetDirAge(const QString& path);               // DOS; -1 when not a folder
// Sets only the last-write time on disk from a file time read in local calendar time.
std::uint32_t SetLocalWriteTime(IFileSystem& disk, const QString& path, TFileTime localFt,
                                bool followLink);
// As SetLocalWriteTime from a local DOS date-time; 87 for an invalid value.
std::uint32_t SetDirAge(IFileSystem& disk, const QString& path, std::int32_t dosTime,
                        bool followLink);
// 0 without change for the root folder "/"; else SetLocalWriteTime.
std::uint32_t SetDirFileTime(IFileSystem& disk, const QString& path, TFileTime localFt,
                             bool followLink);

// "r", "a", "h", "s" (each "-" when its bit is absent), then "L" for a link.
QString FileAttrToStr(std::uint32_t attr);
// Attributes of path on disk; all bits set when they cannot be read.
std::uint32_t FileGetAttr(IFileSystem& disk, const QString& path, bool followLink);
// Writes the read-only and archive bits of attr. 0 or the Windows error code.
std::uint32_t FileSetAttr(IFileSystem& disk, const QString& path, std::uint32_t attr,
                          bool followLink);
// Sets or clears bits and writes the attributes only when they changed; 2 when they
// cannot be read, else 0 or the Windows error code.
std::uint32_t ChangeFileAttr(IFileSystem& disk, const QString& path, std::uint32_t bits, bool clear,
                             bool followLink);
