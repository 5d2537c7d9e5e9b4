/*
 * Opens a backup file on the given disk, lets the format readers parse its header and turns their
 * result into fields or codes for the caller. Opening goes through OpenOrRaise throughout, so a
 * file that cannot be opened ends in an exception, while a header that does not read ends in a
 * return value. IsSingleFileZip builds on GetZipFileInfo, and IsZipEncrypted on the segment count
 * and segment name.
 */
#include "engine/backup_file_info.h"

#include <QDateTime>
#include <QFileInfo>

#include "engine/enc_format.h"
#include "engine/file_stream.h"
#include "engine/header_name.h"
#include "engine/record_io.h"
#include "engine/zip_format.h"
#include "foundation/file_info.h"
#include "foundation/file_time.h"
#include "foundation/handle_stream.h"
#include "foundation/long_path.h"
#include "platform/win_error.h"

namespace {

// Opens fileName for reading; raises when that fails.
void OpenOrRaise(THandleStream& stream, const QString& fileName, IFileSystem& disk) {
  // OpenRead returns 0 on success; a nonzero code travels on in the exception.
  if (const std::uint32_t rc = stream.OpenRead(fileName, disk))
    throw EExtFileStreamError(stream.errorString(), static_cast<std::int32_t>(rc));
}

std::uint16_t OwnAttributes(IFileSystem& disk, const QString& fileName) {
  return static_cast<std::uint16_t>(FileGetAttr(disk, fileName, true));
}

}  // namespace

bool GetGzFileInfo(IFileSystem& disk, const QString& fileName, TGzFileInfo& info) {
  THandleStream stream;
  OpenOrRaise(stream, fileName, disk);
  if (!ReadGzFileInfo(stream, info)) return false;
  info.Attr = OwnAttributes(disk, fileName);
  return true;
}

bool GetEncFileInfo(IFileSystem& disk, const QString& fileName, TGzFileInfo& info) {
  THandleStream stream;
  OpenOrRaise(stream, fileName, disk);
  return ReadEncFileInfo(stream, info);
}

int GetZipFileInfo(IFileSystem& disk, const QString& fileName, TGzFileInfo& info) {
  // Tested before opening, because a missing file must give 2 where OpenOrRaise would raise; info
  // stays untouched then.
  if (!ExtFileExists(disk, fileName, true)) return 2;
  THandleStream stream;
  OpenOrRaise(stream, fileName, disk);
  // Holds until the entry's own time is known, so an archive without entries still carries a time.
  info.UnixTime = static_cast<std::uint32_t>(QDateTime::currentSecsSinceEpoch());
  info.Count = GetZipEntryCount(stream);
  TZipFileInfo entry;
  if (info.Count <= 0 || !ReadZipLocalHeader(stream, entry)) return 2;
  // One entry is not enough: without the flag it counts as an ordinary zip and gives 1.
  const bool single = info.Count == 1 && (entry.Flag & kZipFlagSingleFile) != 0;
  info.Filename = single ? HeaderFileName(entry.Filename) : entry.Filename;
  info.UnixTime =
      static_cast<std::uint32_t>(DosTimeToUnixTime(static_cast<std::int32_t>(entry.TimeStamp)));
  info.Encrypted = (entry.Flag & kZipFlagEncrypted) != 0;
  info.CSize = entry.CSize;
  info.USize = entry.USize;
  info.EncMode = entry.KeyMode;
  info.Attr = OwnAttributes(disk, fileName);
  return single ? 0 : 1;
}

bool IsSingleFileZip(IFileSystem& disk, const QString& nameWithoutExtension) {
  TGzFileInfo info;
  return GetZipFileInfo(disk, nameWithoutExtension + QStringLiteral(".zip"), info) == 0;
}

QString GetZipSegmentName(const QString& archiveName, int index) {
  const QFileInfo fi(archiveName);
  const QString suffix = fi.suffix();
  // Only the last extension goes, together with its dot: index 0 turns a.b.zip into a.b.z01 and
  // index 99 into a.b.z100.
  const QString base =
      suffix.isEmpty() ? archiveName : archiveName.left(archiveName.size() - suffix.size() - 1);
  return base + QStringLiteral(".z") +
         QString::number(index + 1).rightJustified(2, QLatin1Char('0'));
}

int GetZipSegmentCount(IFileSystem& disk, const QString& archiveName) {
  THandleStream stream;
  OpenOrRaise(stream, archiveName, disk);
  return GetZipSegmentCount(stream);
}

bool IsZipEncrypted(IFileSystem& disk, const QString& archiveName, int& keyMode) {
  // Set before anything can fail, so each false return leaves -1 behind.
  keyMode = -1;
  const int segments = GetZipSegmentCount(disk, archiveName);
  THandleStream stream;
  OpenOrRaise(stream, segments > 0 ? GetZipSegmentName(archiveName, 0) : archiveName, disk);
  QByteArray signature;
  if (!ReadRecord(stream, 4, signature)) return false;
  // The four bytes are either the split marker, which stays skipped, or already the start of the
  // local header, which needs the rewind to be read whole.
  if (GetLe32(signature, 0) != kZipSplitSignature) stream.seek(0);
  TZipFileInfo entry;
  if (!ReadZipLocalHeader(stream, entry) || (entry.Flag & kZipFlagEncryptedName) == 0) return false;
  keyMode = entry.KeyMode;
  return true;
}
