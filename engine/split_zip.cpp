/*
 * Treats a zip archive and its segment files as one unit for sizing, deleting, copying and moving.
 * Each operation first checks that the last part exists, because the segment count is taken from
 * it, and then goes through the segments before the last part. Errors come back as system codes,
 * and the first one that persists ends the call.
 */
#include "engine/split_zip.h"

#include <QThread>

#include "engine/backup_file_info.h"
#include "foundation/file_copy.h"
#include "foundation/handle_stream.h"
#include "foundation/long_path.h"
#include "foundation/path_utils.h"
#include "platform/folder_deletions.h"
#include "platform/win_error.h"

namespace {

constexpr int kCopyChunk = 0x40000;
constexpr int kMaxAttempts = 26;

// The files of the archive in order: segments, then the last part.
QStringList ArchiveFiles(IFileSystem& disk, const QString& archiveName) {
  QStringList files;
  const int segments = GetZipSegmentCount(disk, archiveName);
  for (int i = 0; i < segments; ++i) files.append(GetZipSegmentName(archiveName, i));
  files.append(archiveName);
  return files;
}

// The folder of file as reached from top (from the folder itself for an empty top).
std::uint32_t OpenFolderOf(IFileSystem& disk, const QString& top, const QString& file,
                           std::shared_ptr<const TOpenFolder>& folder) {
  const QString parent = GetParentDir(file);
  return disk.OpenFolderBelow(top.isEmpty() ? parent : top, parent, folder);
}

}  // namespace

qint64 GetZipTotalSize(IFileSystem& disk, const QString& archiveName) {
  if (!ExtFileExists(disk, archiveName, true)) return 0;
  qint64 total = 0;
  for (const QString& file : ArchiveFiles(disk, archiveName))
    total += qint64(ExtGetFileSize(disk, file));
  return total;
}

std::uint32_t DeleteSplitZip(IFileSystem& disk, const QString& top, const QString& archiveName) {
  if (!ExtFileExists(disk, archiveName, true)) return 0;
  TFolderDeletions deletions(disk, top.isEmpty() ? GetParentDir(archiveName) : top);
  // The list is complete before the first deletion. As the last part goes last, a call stopped at
  // a segment leaves the file from which the count is read.
  for (const QString& file : ArchiveFiles(disk, archiveName))
    if (const std::uint32_t rc = deletions.Delete(file)) return rc;
  return 0;
}

std::uint32_t CopySplitZip(IFileSystem& disk, const QString& source, const QString& dest) {
  if (!ExtFileExists(disk, source, true)) return kErrorFileNotFound;
  const int segments = GetZipSegmentCount(disk, source);
  // One round more than there are segments: with 2 segments, i = 0 and 1 copy them and i = 2
  // copies the last part. With none, only the last part is copied.
  for (int i = 0; i <= segments; ++i) {
    const bool last = i == segments;
    try {
      CopyFileExt(disk, last ? source : GetZipSegmentName(source, i),
                  last ? dest : GetZipSegmentName(dest, i), -1, kCopyChunk);
    } catch (const ECopyError& e) {
      return static_cast<std::uint32_t>(e.ErrorCode());
    }
  }
  return 0;
}

std::uint32_t RenameSplitZip(IFileSystem& disk, const QString& top, const QString& oldName,
                             const QString& newName, int seconds, const TRetryPause& pause) {
  if (!ExtFileExists(disk, oldName, true)) return kErrorFileNotFound;
  std::shared_ptr<const TOpenFolder> fromFolder;
  std::shared_ptr<const TOpenFolder> toFolder;
  // Both folders are opened before the first move, so a folder that cannot be opened ends the call
  // with no file moved.
  if (const std::uint32_t rc = OpenFolderOf(disk, top, oldName, fromFolder)) return rc;
  if (const std::uint32_t rc = OpenFolderOf(disk, top, newName, toFolder)) return rc;
  const int segments = GetZipSegmentCount(disk, oldName);
  // 5 seconds give 200 ms. The first attempt has no wait before it, so 26 attempts contain 25
  // waits, which add up to the 5 seconds.
  const int waitMs = seconds * 1000 / 25;
  // Counted across files, not reset for each: if the first file needs all 26 attempts, the next
  // ones get a single try without a retry.
  int attempts = 0;
  for (int i = 0; i <= segments; ++i) {
    const bool last = i == segments;
    const QString from = last ? oldName : GetZipSegmentName(oldName, i);
    const QString to = last ? newName : GetZipSegmentName(newName, i);
    std::uint32_t rc = disk.MoveInFolder(*fromFolder, from, *toFolder, to, false);
    ++attempts;
    while (rc != 0 && seconds > 0 && attempts < kMaxAttempts) {
      if (pause)
        pause(waitMs);
      else
        QThread::msleep(static_cast<unsigned long>(waitMs));
      rc = disk.MoveInFolder(*fromFolder, from, *toFolder, to, false);
      ++attempts;
    }
    if (rc != 0) return rc;
  }
  return 0;
}
