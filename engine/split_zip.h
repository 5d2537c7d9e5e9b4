#pragma once
// Operations on a finished zip archive as a whole, with all the segment files of a
// split archive (".z01", ".z02", ... before the last part, which has the archive's
// name; engine/backup_file_info.h GetZipSegmentName). The segment count comes from the
// last part's end records. Thread-safe; each call works on the files it names, on the
// disk it is given.
#include <QString>
#include <cstdint>
#include <functional>

class IFileSystem;

// The sizes of all segment files and the last part; 0 when the archive is missing.
qint64 GetZipTotalSize(IFileSystem& disk, const QString& archiveName);

// The deletions and moves below work on the names in the archive's folder as reached
// from the folder top without following a link below it (platform/folder_handle.h):
// a folder on the way swapped for a link is refused (1921) and nothing outside is
// touched. An archive that does not lie below top (top empty) has its own folder as
// its top.

// Deletes the segments in order, then the last part, stopping at the first failure.
// 0 (also for a missing archive) or the error code of the failed deletion.
std::uint32_t DeleteSplitZip(IFileSystem& disk, const QString& top, const QString& archiveName);

// Copies segment i of source to segment i of dest for every segment, then the last
// part (attributes taken over, chunks of 256 KiB). 2 when the source is missing, else
// 0 or the error code of the first failed copy.
std::uint32_t CopySplitZip(IFileSystem& disk, const QString& source, const QString& dest);

// Waits ms milliseconds between attempts of RenameSplitZip.
using TRetryPause = std::function<void(int ms)>;

// Moves segment i of oldName to segment i of newName for every segment, then the last
// part. 2 when oldName is missing, else 0 or the first failure's error code. With
// seconds > 0 a failed move is retried after seconds x 1000 / 25 ms; all moves of the
// call share 26 attempts, though every file gets one. pause defaults to sleeping.
std::uint32_t RenameSplitZip(IFileSystem& disk, const QString& top, const QString& oldName,
                             const QString& newName, int seconds, const TRetryPause& pause = {});
