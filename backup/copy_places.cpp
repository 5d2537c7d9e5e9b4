/*
 * Works out where a task's copies lie, what they are called and in which form they are stored.
 * SourceDestParts splits a source folder into a root and a path below it, EntryDestFolder joins
 * these to the base as DestMode asks, and SubfolderDest goes on from there. The form from
 * CopyFormOf decides the extension and how StoredSize reads a copy's size. No state is kept
 * between calls.
 */
#include "backup/copy_places.h"

#include <algorithm>

#include "backup/backup_run.h"
#include "backup/source_volume.h"
#include "engine/enc_format.h"
#include "engine/file_stream.h"
#include "engine/gz_format.h"
#include "engine/zip_format.h"
#include "foundation/path_utils.h"
#include "foundation/string_utils.h"
#include "foundation/volume_paths.h"

QString RunDestinationText(const TBackupTask& t, int modeIndex, const TNameContext& context) {
  return ReplaceVolumePlaceholders(
      ReplaceModePlaceholder(t.BuFtp ? t.FtpPar.Directory : t.Destination, modeIndex),
      FirstSourceVolumeLabel(t), t.BackupCount, context);
}

void SourceDestParts(const TBackupTask& t, const TExtensionList& entry, const QString& resolved,
                     const QString& mountPoint, QString& relPath, QString& root) {
  relPath.clear();
  if (!mountPoint.isEmpty()) {
    // The folder's place below its medium is what the layouts keep of its path.
    root = t.DestMode == 0 || t.DestMode == 6 ? entry.VName : mountPoint;
    relPath = MakeRelativePath(mountPoint, resolved);
    return;
  }
  // A source that is itself a root leaves relPath empty, so no folder level is added for it.
  root = GetPathRoot(resolved);
  if (!DirsEqual(root, resolved)) relPath = PathWithoutDrive(resolved);
}

QString EntryDestFolder(const TBackupTask& t, const QString& base, const QString& relPath,
                        const QString& root) {
  // With base /b and relPath x/y, mode 2 gives /b, mode 3 /b/y, modes 1 and 7 /b/x/y; the other
  // modes put a folder made from DriveId and root between /b and x/y.
  QString dest;
  switch (t.DestMode) {
    case 2:
      dest = base;
      break;
    case 3:
      dest = relPath.isEmpty() ? base : JoinPath(base, GetLastDirName(relPath));
      break;
    case 1:
    case 7:
      dest = relPath.isEmpty() ? base : JoinPath(base, relPath);
      break;
    default: {
      const QString driveFolder = JoinPath(base, VolumeRelativePath(t.DriveId, root));
      dest = relPath.isEmpty() ? driveFolder : JoinPath(driveFolder, relPath);
      break;
    }
  }
  while (dest.size() > 1 && dest.endsWith(u'/')) dest.chop(1);
  return dest;
}

bool NestedInEarlierEntry(const TBackupTask& t, const QString& path, int index) {
  // Only entries before index are compared. With no entries the bound is -1 and the loop does not
  // run.
  const int last = std::min(index, static_cast<int>(t.Dirs.size()) - 1);
  for (int i = 0; i < last; ++i)
    if (IsInDir(t.Dirs[static_cast<size_t>(i)]->SPath, path)) return true;
  return false;
}

QString SubfolderDest(const TBackupTask& t, const QString& dest, const QString& subDir) {
  return JoinPath(dest, ChangeTextCase(subDir, t.FnMode));
}

QString DestFileName(const TBackupTask& t, const QString& sourceName) {
  const QString name = ChangeTextCase(sourceName, t.FnMode);
  return t.ReplMode == TCharRepl::cpSimple ? ReplaceInvalidChars(name, t.ReplChar) : name;
}

TCopyForm CopyFormOf(const TBackupTask& t, const QString& type, bool encrypted) {
  return TCopyForm{t.Compress && !t.AktNoComp.contains(type, Qt::CaseInsensitive), encrypted};
}

QString CopyExtension(const TBackupTask& t, TCopyForm form) {
  // Zip comes first whatever the form says, so a file left uncompressed still gets .zip.
  return t.CompressAsZip                     ? QStringLiteral(".zip")
         : form.Compressed && form.Encrypted ? QStringLiteral(".gze")
         : form.Compressed                   ? QStringLiteral(".gz")
         : form.Encrypted                    ? QStringLiteral(".enc")
                                             : QString();
}

std::optional<bool> ZipCopyEncrypted(const QString& path) {
  THandleStream f;
  TZipFileInfo zip;
  // No value means that the header could not be read, which callers must keep apart from false, a
  // readable copy without encryption.
  if (f.OpenRead(path) != 0 || !ReadZipLocalHeader(f, zip)) return std::nullopt;
  return zip.KeyMode != 0;
}

std::int64_t StoredSize(const QString& path, bool compressed, bool asZip, bool encrypted,
                        std::int64_t destSize) {
  // A plain copy needs no look at the disk; for the other forms the size comes from the header,
  // and -1 means it could not be read.
  if (!asZip && !compressed && !encrypted) return destSize;
  THandleStream f;
  if (f.OpenRead(path) != 0) return -1;
  if (asZip) {
    TZipFileInfo info;
    return ReadZipLocalHeader(f, info) ? info.USize : -1;
  }
  TGzFileInfo info;
  // Compressed is tested before encrypted, so a copy that is both is read through its gz header.
  if (compressed) return ReadGzFileInfo(f, info) ? info.USize : -1;
  return ReadEncFileInfo(f, info) ? info.USize : -1;
}
