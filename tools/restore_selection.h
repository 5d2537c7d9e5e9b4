#pragma once
// The rules that decide which backed-up files a restore brings back, shared by the
// scans of separate files and of zip archives: the overwrite decision with its time
// tolerance, the masks that keep security copies out, and the name under which a
// stored copy (plain, gzip, encrypted, single-file zip) comes back. Pure, except
// ReadStoredForm, which reads the file's header. Any thread.
#include <QString>
#include <optional>

#include "tools/restore_task.h"

class IFileSystem;

// Whether a backup copy of time t (seconds, UTC) replaces the destination whose time is
// destTime (none: the destination does not exist) in overwrite mode mode. In "when
// older" the copy must be more than deltaTime seconds newer, and with dstIgnore also
// differ from one hour newer by more than deltaTime (a clock shift is not a change).
bool OverwriteAllows(int mode, qint64 t, std::optional<qint64> destTime, int deltaTime,
                     bool dstIgnore);

// The last-write time of the file at path on disk (seconds UTC, links not followed);
// none when nothing is there.
std::optional<qint64> DestWriteTime(IFileSystem& disk, const QString& path);

// The transfer buffer of the restore workers: the program's copy buffer size.
int RestoreBufferSize();

// The masks of security copies that a restore leaves out (all empty unless the task
// takes security copies into account): folders of backup and synchronisation copies,
// and the file masks ("|"-separated; a mask no name matches when only folders are
// left out).
struct TSecMasks {
  QString BakDirMask;
  QString SyncDirMask;
  QString FileMasks;
};
TSecMasks BuildSecMasks(const TRestoreTask& task);

// relPath ("a/b/c", no leading or trailing "/") without the components that name
// security-copy folders of the kinds the restore includes.
QString RemoveSecDirNames(const QString& relPath, const TRestoreTask& task);

// How a file of a backup comes back.
struct TStoredForm {
  QString Name;  // the restored name
  qint64 Time = 0;
  qint64 USize = 0;
  bool Compressed = false;
  bool ZipCompressed = false;
  bool Encrypted = false;
  // A gzip or zip file to unpack whose header could not be read (or that could not be
  // opened): it is described as the file it is.
  bool Unreadable = false;
};
// The form of the backup file path (named fileName, of time t and size size) under the
// unpack mask: a gzip file by its header's name and time, a single-file zip by its
// entry, an ".enc" file without its extension, else the file as it is. A stored name
// that is not one plain component gives the backup name without its extension. The
// headers are read on disk.
TStoredForm ReadStoredForm(IFileSystem& disk, const QString& path, const QString& fileName,
                           qint64 t, qint64 size, int unpackMask);
