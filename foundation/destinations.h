#pragma once
// The file system of a destination and small tests the runs apply to destinations and
// to names found in a backup.
#include <QByteArray>
#include <QString>

#include "foundation/settings_types.h"
#include "platform/volume_system.h"

// The file system of a path (a volume-label path resolved first, without asking):
//   fsNotAvail  empty path, medium not mounted, volume unreadable
//   fsRemote    network path or network mount (never asks the server)
//   fsExt4, fsBTRFS, fsNtfs, fsExtFat, fsFat  by the statfs magic of the volume
//   fsLtfs      any other Linux file system (xfs, tmpfs, zfs, ...): files above 4 GiB
//               and permissions are fine there, so it is never taken for FAT
TFileSystem GetFileSystemType(const QString& path,
                              const IVolumeSystem& volumes = DefaultVolumeSystem());

// "n/a", "NTFS", "exFAT", "LTFS", "Remote", "ReFS", "BTRFS", "CryptomatorFS", "Ext4",
// "FAT/FAT32" (also for any value out of range).
QString FileSystemTypeName(TFileSystem fileSystem);

// With skip set: true for the program's own files in a backup, "$TimeStamp.kvu" and
// "VssBackupDoc.xml" (without regard to case). Always false without skip.
bool IsSkippedFile(bool skip, const QString& fileName);

// True when the extension is "kvlink" (without regard to case): the file records a link.
bool IsLinkMarker(const QString& fileName);

// True when the path's drive is removable or not mounted.
bool IsRemovableOrNoRoot(const QString& path, const IVolumeSystem& volumes = DefaultVolumeSystem());

// Encryption mode for decrypting with password: 0 empty, 1 (AES-128) for 1 to 15 bytes,
// 3 (AES-256) for 16 bytes or more.
int CryptModeFromPassword(const QByteArray& password);
