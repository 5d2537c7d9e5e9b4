#include "tools/restore_selection.h"

#include <QBuffer>
#include <QStringList>

#include "engine/backup_file_info.h"
#include "engine/copy_thread.h"
#include "engine/gz_format.h"
#include "engine/header_name.h"
#include "engine/zip_format.h"
#include "engine/zip_names.h"
#include "foundation/handle_stream.h"
#include "foundation/long_path.h"
#include "foundation/path_utils.h"
#include "foundation/program_state.h"
#include "foundation/time_tolerance.h"
#include "tools/sec_copy_masks.h"

bool OverwriteAllows(int mode, qint64 t, std::optional<qint64> destTime, int deltaTime,
                     bool dstIgnore) {
  if (mode == kOverwriteAll || !destTime) return true;
  if (mode != kOverwriteOlder) return false;
  return LaterBeyondTolerance(t - *destTime, deltaTime, dstIgnore);
}

std::optional<qint64> DestWriteTime(IFileSystem& disk, const QString& path) {
  TFileTime ft = 0;
  if (!ExtFileExists(disk, path, false) || !ExtGetFileWriteTime(disk, path, ft))
    return std::nullopt;
  return FileTimeToUnixTime(ft);
}

int RestoreBufferSize() {
  const int size = ProgramState().ProgramSettings.CopySettings.BufferSize;
  return size > 0 ? size : 0x100000;
}

TSecMasks BuildSecMasks(const TRestoreTask& task) {
  TSecMasks m;
  if (!task.SecurityCopies) return m;
  // The kinds that the restore does not include are left out.
  const auto left = [](const TSecSettings& sec, TSecSelection kind) {
    return !sec.Selection.contains(kind);
  };
  QStringList files;
  if (left(task.BakSec, TSecSelection::ssFiles))
    files << SecCopyFileMask(task.BakSec.FileSuffix, TSecKind::skBackup);
  if (left(task.SyncSec, TSecSelection::ssFiles))
    files << SecCopyFileMask(task.SyncSec.FileSuffix, TSecKind::skSync);
  files.removeAll(QString());
  if (left(task.BakSec, TSecSelection::ssDirs))
    m.BakDirMask = SecCopyDirMask(task.BakSec.DirPrefix);
  if (left(task.SyncSec, TSecSelection::ssDirs))
    m.SyncDirMask = SecCopyDirMask(task.SyncSec.DirPrefix);
  // A list that no file name can match keeps the filter on when only folders are left out.
  if (files.isEmpty() && (!m.BakDirMask.isEmpty() || !m.SyncDirMask.isEmpty()))
    files << QStringLiteral("/");
  m.FileMasks = files.join(u'|');
  return m;
}

QString RemoveSecDirNames(const QString& relPath, const TRestoreTask& task) {
  QString start;
  if (task.BakSec.Selection.contains(TSecSelection::ssDirs))
    start = task.BakSec.DirPrefix + task.BakSec.DirSuffix;
  else if (task.SyncSec.Selection.contains(TSecSelection::ssDirs))
    start = task.SyncSec.DirPrefix + task.SyncSec.DirSuffix;
  if (start.isEmpty()) return relPath;
  QStringList kept;
  for (const QString& part : relPath.split(u'/', Qt::SkipEmptyParts))
    if (!part.startsWith(start, Qt::CaseInsensitive)) kept << part;
  return kept.join(u'/');
}

namespace {

bool HasExt(const QString& name, const char* ext) {
  return GetExtNoDot(name).compare(QLatin1String(ext), Qt::CaseInsensitive) == 0;
}

// The stored name when it is one plain component, else the backup name without its
// extension.
QString NameOrBase(const QString& stored, const QString& fileName) {
  const QString name = HeaderFileName(stored);
  return name.isEmpty() ? RemoveExt(fileName) : name;
}

// The entry name of a single-file zip. The writer keeps a name that the code page
// cannot hold as its bytes, which read back as other characters: when the backup's own
// name (without ".zip") is stored as those same bytes, it is the name, byte for byte.
QString ZipEntryName(const QString& stored, const QString& fileName) {
  const QString base = RemoveExt(fileName);
  bool utf8 = false;
  const QByteArray bytes = EncodeZipName(base, utf8);
  constexpr std::uint16_t kUtf8Flag = 0x0800;
  if (DecodeZipName(bytes, utf8 ? kUtf8Flag : 0) == stored) return base;
  return NameOrBase(stored, fileName);
}

// The header of a gzip backup file of size bytes (as its folder listed it). A small
// file is read whole with one call and its header and trailer taken from memory; a larger
// one, or one that has grown since it was listed, is read where they lie. Raises
// EExtFileStreamError when the file cannot be opened.
bool ReadGzForm(IFileSystem& disk, const QString& path, qint64 size, TGzFileInfo& info) {
  THandleStream stream;
  if (const std::uint32_t rc = stream.OpenRead(path, disk))
    throw EExtFileStreamError(stream.errorString(), static_cast<std::int32_t>(rc));
  if (size >= 0 && size <= TCopyThread::kInPlaceCopyLimit) {
    QByteArray bytes(size + 1, Qt::Uninitialized);
    std::int64_t got = 0;
    if (stream.Read(bytes.data(), bytes.size(), got) == 0 && got >= 0 && got <= size) {
      bytes.truncate(got);
      QBuffer whole(&bytes);
      whole.open(QIODevice::ReadOnly);
      return ReadGzFileInfo(whole, info);
    }
    if (!stream.seek(0)) return false;
  }
  return ReadGzFileInfo(stream, info);
}

}  // namespace

TStoredForm ReadStoredForm(IFileSystem& disk, const QString& path, const QString& fileName,
                           qint64 t, qint64 size, int unpackMask) {
  TStoredForm f{fileName, t, size, false, false, false, false};
  TGzFileInfo info;
  const bool gz = (unpackMask & kUnpackGzip) && (HasExt(fileName, "gz") || HasExt(fileName, "gze"));
  const bool zip = !gz && (unpackMask & kUnpackZip) && HasExt(fileName, "zip");
  try {
    if (gz) {
      if (ReadGzForm(disk, path, size, info))
        return {NameOrBase(info.Filename, fileName),
                qint64(info.UnixTime),
                info.USize,
                true,
                false,
                HasExt(fileName, "gze"),
                false};
      f.Unreadable = true;
    } else if (zip) {
      const int kind = GetZipFileInfo(disk, path, info);
      if (kind == 0)
        return {ZipEntryName(info.Filename, fileName),
                qint64(info.UnixTime),
                info.USize,
                true,
                true,
                info.Encrypted,
                false};
      // Any other zip whose size reads is a file of its own, copied as it is.
      f.Unreadable = kind == 2;
    } else if (HasExt(fileName, "enc")) {
      f = {RemoveExt(fileName), t, size, false, false, true, false};
      if (GetEncFileInfo(disk, path, info)) {
        f.Time = info.UnixTime;
        f.USize = info.USize;
      }
    }
  } catch (const EExtFileStreamError&) {
    // A file that cannot be opened is listed as it is; restoring it reports why.
    f.Unreadable = gz || zip;
  }
  return f;
}
