#pragma once
// The file system of a destination and small tests the runs apply to destinations and
// to names found in a backup.
#include <QByteArray>
#include <QString>

#include "foundation/drive_prompts.h"
#include "foundation/program_state.h"
#include "foundation/settings_types.h"
#include "foundation/share_connector.h"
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

// What the destination checks consult: the volumes, the prompts, the share layer and
// the program state (for the user's login name); the defaults are the running program's.
struct TDestinationServices {
  const IVolumeSystem* volumes = &DefaultVolumeSystem();
  IDrivePrompts* prompts = &DrivePrompts();
  IShareConnector* shares = &ShareConnector();
  const TProgramState* state = &ProgramState();
};

// Status of a destination for the editor and the logs, with its code: 0 local ("Backup
// destination on local drive", with free and total space; a volume-label path also names
// the folder it resolves to), 1 server ("Backup destination on server"), 2 "Backup
// destination not available". A path that is not available is reconnected once first.
// Never asks.
QString DestinationStatus(const QString& path, int& code,
                          const TDestinationServices& services = {});
QString DestinationStatusText(const QString& path, const TDestinationServices& services = {});

// True when the destination can be used now. A volume-label path is resolved into path
// (asking for the medium unless quiet); a removable medium must be readable; a network
// path is connected (prompting unless quiet). When userName is given without password,
// the password is asked under title and stored as the account for the connection; in a
// quiet check nobody is asked, and the check fails with a log line instead.
bool CheckDestination(const QString& title, const QString& userName, const QString& password,
                      QString& path, bool quiet, const TDestinationServices& services = {});
// CheckDestination without an account.
bool CheckDestinationPath(const QString& title, QString& path, bool quiet,
                          const TDestinationServices& services = {});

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
