#pragma once
// Drives and volumes on Linux. There are no drive letters: the "drive" of a local path is
// the mounted file system it lies on (the longest mount point that contains it), and a
// path "//server/share/..." is a network path. A removable drive is a mount of a device
// with the removable flag or on a USB bus; a network drive is an nfs, cifs/smb3 or other
// network file system, or a FUSE mount of a remote source. Labels come from the block
// devices' file-system labels (/dev/disk/by-label).
//
// Every routine takes the volume system to ask; the default is the running system.
// Nothing here touches the network, and nothing raises.
#include <QString>
#include <cstdint>
#include <optional>

#include "platform/volume_system.h"

enum class TDriveKind {
  dkOther = 0,      // a kernel pseudo file system (proc, sysfs, ...)
  dkNoRoot = 1,     // not mounted, or its mount point cannot be reached
  dkRemovable = 2,  // removable flag or USB
  dkFixed = 3,
  dkRemote = 4,
  dkCdRom = 5,
  dkRamDisk = 6,
};

enum class TPathType {
  ptNotAvailable = 0,
  ptLocal = 1,      // fixed drive or RAM disk
  ptNoDrive = 2,    // relative path
  ptRemovable = 3,  // removable or CD/DVD
  ptNetwork = 4,    // "//server/share/..." or a network drive
};

// The mount that holds an absolute path; nullopt for a relative or network path or when
// the mount table cannot be read.
std::optional<TMountEntry> MountOfPath(const QString& path,
                                       const IVolumeSystem& volumes = DefaultVolumeSystem());

// True for a mount of a network file system (also a FUSE mount of a remote source).
bool IsNetworkMount(const TMountEntry& mount);

// True when an absolute path lies at or below a mount point that the system expects
// but that is not mounted: a point of the file-system table, or a medium folder
// /media/<user>/<name> or /run/media/<user>/<name>. Such a path is not available (a
// drive of kind dkNoRoot): whatever were written there would fill the file system
// underneath.
bool AwaitsAbsentMount(const QString& path, const IVolumeSystem& volumes = DefaultVolumeSystem());

TDriveKind GetDriveKind(const QString& path, const IVolumeSystem& volumes = DefaultVolumeSystem());
TPathType GetPathType(const QString& path, const IVolumeSystem& volumes = DefaultVolumeSystem());
// Path type local or removable.
bool IsLocalPath(const QString& path, const IVolumeSystem& volumes = DefaultVolumeSystem());
// Path type local.
bool IsFixedPath(const QString& path, const IVolumeSystem& volumes = DefaultVolumeSystem());

// The label of the path's volume, trimmed (empty when the volume has none), and true; the
// translated "not available" and false when the volume cannot be read.
bool GetVolumeLabel(const QString& path, QString& label,
                    const IVolumeSystem& volumes = DefaultVolumeSystem());
// True when the path's volume is mounted and its file system can be read.
bool VolumeAvailable(const QString& path, const IVolumeSystem& volumes = DefaultVolumeSystem());
// The mount point, with a trailing "/", of the first mounted volume (in mount-table order)
// whose label equals label without regard to case; empty when none.
QString FindDriveByLabel(const QString& label,
                         const IVolumeSystem& volumes = DefaultVolumeSystem());
// True when the path's volume lies on a USB device.
bool IsUsbDrive(const QString& path, const IVolumeSystem& volumes = DefaultVolumeSystem());

// Bytes available to the user, and the size, of the path's volume; 0 on failure.
std::uint64_t GetFreeDiskSpace(const QString& path,
                               const IVolumeSystem& volumes = DefaultVolumeSystem());
std::uint64_t GetTotalDiskSpace(const QString& path,
                                const IVolumeSystem& volumes = DefaultVolumeSystem());
// The bytes a new file can take on the path's volume (RoomForNewFiles): 0 when no file
// can be made there for want of free inodes, and 0 on failure.
std::uint64_t GetRoomForNewFiles(const QString& path,
                                 const IVolumeSystem& volumes = DefaultVolumeSystem());

// One item of the path's volume information: 0 label, 1 serial number ("89AB-CDEF", from
// the file-system id), 2 file-system name ("ext4"), 3 longest name component. Empty when
// the volume cannot be read or the item is unknown.
QString GetVolumeInfoText(const QString& path, int item,
                          const IVolumeSystem& volumes = DefaultVolumeSystem());
QString GetVolumeName(const QString& path, const IVolumeSystem& volumes = DefaultVolumeSystem());
QString GetFileSystemName(const QString& path,
                          const IVolumeSystem& volumes = DefaultVolumeSystem());

// The device that is mounted at exactly this mount point (trailing "/" allowed), such as
// "/dev/sdb1"; empty for an empty argument or when nothing is mounted there.
QString GetVolumeGuidPath(const QString& mountPoint,
                          const IVolumeSystem& volumes = DefaultVolumeSystem());
