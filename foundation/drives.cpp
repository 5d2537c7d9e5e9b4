/*
 * Answers questions about the volume behind a path by finding its entry in the mount table and
 * joining it with statfs figures, device flags and labels. Most queries go through ReadableVolume,
 * so an unmounted or unreadable volume ends in one plain failure value: empty, 0, false or
 * dkNoRoot. GetDriveKind does the classification, GetPathType condenses it, and IsLocalPath and
 * IsFixedPath build on that. Nothing is cached: each call asks the volume system again, so two
 * calls can differ when a medium comes or goes between them.
 */
#include "foundation/drives.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>

#include "foundation/safe_format.h"
#include "foundation/translate.h"

namespace {

const QSet<QString> kNetworkFileSystems = {
    QStringLiteral("nfs"),   QStringLiteral("nfs4"),      QStringLiteral("cifs"),
    QStringLiteral("smb3"),  QStringLiteral("smbfs"),     QStringLiteral("ceph"),
    QStringLiteral("afs"),   QStringLiteral("glusterfs"), QStringLiteral("lustre"),
    QStringLiteral("davfs"), QStringLiteral("9p"),
};

// Compared with the part of the type after "fuse.", so "fuse.sshfs" is looked up as "sshfs".
const QSet<QString> kNetworkFuseTypes = {
    QStringLiteral("sshfs"),    QStringLiteral("rclone"),  QStringLiteral("curlftpfs"),
    QStringLiteral("s3fs"),     QStringLiteral("gcsfuse"), QStringLiteral("davfs2"),
    QStringLiteral("smbnetfs"),
};

const QSet<QString> kRamFileSystems = {QStringLiteral("tmpfs"), QStringLiteral("ramfs")};

const QSet<QString> kOpticalFileSystems = {QStringLiteral("iso9660"), QStringLiteral("udf")};

// Kernel interfaces that look like mounts but hold no user files.
const QSet<QString> kPseudoFileSystems = {
    QStringLiteral("proc"),       QStringLiteral("sysfs"),       QStringLiteral("devtmpfs"),
    QStringLiteral("devpts"),     QStringLiteral("cgroup"),      QStringLiteral("cgroup2"),
    QStringLiteral("securityfs"), QStringLiteral("debugfs"),     QStringLiteral("tracefs"),
    QStringLiteral("pstore"),     QStringLiteral("bpf"),         QStringLiteral("mqueue"),
    QStringLiteral("configfs"),   QStringLiteral("fusectl"),     QStringLiteral("hugetlbfs"),
    QStringLiteral("autofs"),     QStringLiteral("binfmt_misc"), QStringLiteral("efivarfs"),
};

// The character after the mount point must be a slash, or /mnt/nas2 would count as lying under
// /mnt/nas. The root is handled first because its own slash is already the last character of the
// prefix. The index is in range: a path that starts with the mount point and differs from it is
// longer.
bool IsUnder(const QString& path, const QString& mountPoint) {
  return mountPoint == QLatin1String("/") || path == mountPoint ||
         (path.startsWith(mountPoint) && path[mountPoint.size()] == u'/');
}

// The mount and its figures, when the path's volume can be read.
struct TVolume {
  TMountEntry mount;
  TFsStats stats;
};

// The figures are read at the mount point and not at the path, so a destination folder that does
// not exist yet still has a readable volume.
std::optional<TVolume> ReadableVolume(const QString& path, const IVolumeSystem& volumes) {
  auto mount = MountOfPath(path, volumes);
  if (!mount) return std::nullopt;
  auto stats = volumes.StatFs(mount->mountPoint);
  if (!stats) return std::nullopt;
  return TVolume{std::move(*mount), *stats};
}

// Mount and label are matched by device name; a mount whose source gives no device name, or whose
// device has no label entry, yields an empty label.
QString LabelOfMount(const TMountEntry& mount, const IVolumeSystem& volumes) {
  const QString device = DeviceNameOfSource(mount.source);
  if (device.isEmpty()) return {};
  for (const TVolumeLabel& label : volumes.Labels())
    if (label.deviceName == device) return label.label.trimmed();
  return {};
}

}  // namespace

std::optional<TMountEntry> MountOfPath(const QString& path, const IVolumeSystem& volumes) {
  if (!path.startsWith(u'/') || path.startsWith(QLatin1String("//"))) return std::nullopt;
  // Cleaning resolves ".." and doubled slashes in the text alone: /mnt/nas/../x is looked up as
  // /mnt/x. Symbolic links are not followed.
  const QString clean = QDir::cleanPath(path);
  std::optional<TMountEntry> best;
  for (const TMountEntry& mount : volumes.Mounts()) {
    // A later mount on the same or a deeper point hides what is below it.
    if (IsUnder(clean, mount.mountPoint) &&
        (!best || mount.mountPoint.size() >= best->mountPoint.size()))
      best = mount;
  }
  return best;
}

bool IsNetworkMount(const TMountEntry& mount) {
  if (kNetworkFileSystems.contains(mount.fsType)) return true;
  // The dot matters: "fuseblk", the type of local block devices served through FUSE, must not go
  // on to the tests for remote sources.
  if (mount.fsType != QLatin1String("fuse") && !mount.fsType.startsWith(QLatin1String("fuse.")))
    return false;
  // A FUSE mount is remote when its helper is a network one or its source names a host.
  const QString subtype = mount.fsType.mid(5);
  // The source "me@host:" has a colon and no leading slash, so it names a host; "/dev/sdf1" does
  // not. Sources with a scheme are caught by "://".
  return kNetworkFuseTypes.contains(subtype) || mount.source.contains(QLatin1String("://")) ||
         (!mount.source.startsWith(u'/') && mount.source.contains(u':'));
}

bool AwaitsAbsentMount(const QString& path, const IVolumeSystem& volumes) {
  if (!path.startsWith(u'/')) return false;
  // Stays empty when the mount table gives nothing for the path; every expected point then counts
  // as absent.
  const auto holding = MountOfPath(path, volumes);
  // A point counts as absent while the path lies on a file system above it.
  const auto above = [&holding](const QString& point) {
    // Comparing lengths is enough, because the holding mount and the tested point are both leading
    // parts of the same path: the shorter one lies higher.
    return !holding || holding->mountPoint.size() < point.size();
  };
  // Where desktops mount media by name: /media/<user>/<name>, /run/media/<user>/<name>;
  // a system that mounts media straight below /media has its mount at the user level.
  static const QRegularExpression kMediaPoint(
      QStringLiteral("^((/run)?/media/[^/]+)/[^/]+(?=/|$)"));
  // For /media/me/STICK/x the first capture is /media/me and the whole match /media/me/STICK. With
  // only "/" mounted, both lie below the holding mount, and the medium is absent. For
  // /media/STICK/x with a mount at /media/STICK the first capture is the mount itself, so x is an
  // ordinary folder.
  const QRegularExpressionMatch media = kMediaPoint.match(path);
  if (media.hasMatch() && above(media.captured(1)) && above(media.captured(0))) return true;
  // With /mnt/nas in the table but not mounted, /mnt/nas/x lies on "/" and is reported absent. The
  // root entry is left out because it contains every path and would match whenever no holding
  // mount was found.
  for (const QString& listed : volumes.TableMountPoints())
    if (IsUnder(path, listed) && listed != QLatin1String("/") && above(listed)) return true;
  return false;
}

// The order of the tests decides. The absent mount comes before the volume is read, since the file
// system underneath would be readable and pass for a fixed drive. Types that the mount entry
// settles come before the device flags are asked.
TDriveKind GetDriveKind(const QString& path, const IVolumeSystem& volumes) {
  if (path.startsWith(QLatin1String("//"))) return TDriveKind::dkRemote;
  // The folder of a volume that is not there lies on the file system underneath:
  // whatever were written there would fill that one instead.
  if (AwaitsAbsentMount(path, volumes)) return TDriveKind::dkNoRoot;
  const auto volume = ReadableVolume(path, volumes);
  if (!volume) return TDriveKind::dkNoRoot;
  const TMountEntry& mount = volume->mount;
  if (IsNetworkMount(mount)) return TDriveKind::dkRemote;
  if (kRamFileSystems.contains(mount.fsType)) return TDriveKind::dkRamDisk;
  if (kPseudoFileSystems.contains(mount.fsType)) return TDriveKind::dkOther;
  const TDeviceFlags flags = volumes.DeviceFlags(DeviceNameOfSource(mount.source));
  // Optical is tested before removable, so a DVD drive on USB is dkCdRom and not dkRemovable.
  if (flags.optical || kOpticalFileSystems.contains(mount.fsType)) return TDriveKind::dkCdRom;
  if (flags.removable || flags.usb) return TDriveKind::dkRemovable;
  return TDriveKind::dkFixed;
}

// Relative and "//" paths are settled by their text alone, without asking for mounts.
TPathType GetPathType(const QString& path, const IVolumeSystem& volumes) {
  if (!path.startsWith(u'/')) return TPathType::ptNoDrive;
  if (path.startsWith(QLatin1String("//"))) return TPathType::ptNetwork;
  switch (GetDriveKind(path, volumes)) {
    case TDriveKind::dkRemovable:
    case TDriveKind::dkCdRom:
      return TPathType::ptRemovable;
    case TDriveKind::dkRemote:
      return TPathType::ptNetwork;
    case TDriveKind::dkFixed:
    case TDriveKind::dkRamDisk:
      return TPathType::ptLocal;
    case TDriveKind::dkOther:
    // Pseudo file systems such as proc are mounted, but they are no place for user files and so
    // share the answer for missing drives.
    case TDriveKind::dkNoRoot:
      break;
  }
  return TPathType::ptNotAvailable;
}

bool IsLocalPath(const QString& path, const IVolumeSystem& volumes) {
  const TPathType type = GetPathType(path, volumes);
  return type == TPathType::ptLocal || type == TPathType::ptRemovable;
}

bool IsFixedPath(const QString& path, const IVolumeSystem& volumes) {
  // A RAM disk passes too, because GetPathType counts it as ptLocal.
  return GetPathType(path, volumes) == TPathType::ptLocal;
}

bool GetVolumeLabel(const QString& path, QString& label, const IVolumeSystem& volumes) {
  const auto volume = ReadableVolume(path, volumes);
  if (!volume) {
    label = Tr("not available");
    return false;
  }
  label = LabelOfMount(volume->mount, volumes);
  return true;
}

bool VolumeAvailable(const QString& path, const IVolumeSystem& volumes) {
  return ReadableVolume(path, volumes).has_value();
}

QString FindDriveByLabel(const QString& label, const IVolumeSystem& volumes) {
  if (label.isEmpty()) return {};
  // Several devices may carry the same label, so all of them are collected first; the mount table
  // then decides which one wins. A labelled device that is not mounted is passed over.
  QSet<QString> devices;
  for (const TVolumeLabel& entry : volumes.Labels())
    if (entry.label.trimmed().compare(label.trimmed(), Qt::CaseInsensitive) == 0)
      devices.insert(entry.deviceName);
  if (devices.isEmpty()) return {};
  for (const TMountEntry& mount : volumes.Mounts()) {
    if (!devices.contains(DeviceNameOfSource(mount.source))) continue;
    // The root already ends in a slash and must not get a second one.
    return mount.mountPoint.endsWith(u'/') ? mount.mountPoint : mount.mountPoint + u'/';
  }
  return {};
}

// Only the mount entry is needed, so a USB stick whose file system cannot be read still counts.
bool IsUsbDrive(const QString& path, const IVolumeSystem& volumes) {
  const auto mount = MountOfPath(path, volumes);
  return mount && volumes.DeviceFlags(DeviceNameOfSource(mount->source)).usb;
}

std::uint64_t GetFreeDiskSpace(const QString& path, const IVolumeSystem& volumes) {
  const auto volume = ReadableVolume(path, volumes);
  // A full volume and an unreadable one both give 0; VolumeAvailable tells them apart.
  return volume ? volume->stats.bytesAvailable : 0;
}

std::uint64_t GetTotalDiskSpace(const QString& path, const IVolumeSystem& volumes) {
  const auto volume = ReadableVolume(path, volumes);
  return volume ? volume->stats.bytesTotal : 0;
}

std::uint64_t GetRoomForNewFiles(const QString& path, const IVolumeSystem& volumes) {
  const auto volume = ReadableVolume(path, volumes);
  return volume ? RoomForNewFiles(volume->stats) : 0;
}

QString GetVolumeInfoText(const QString& path, int item, const IVolumeSystem& volumes) {
  const auto volume = ReadableVolume(path, volumes);
  if (!volume) return {};
  switch (item) {
    case 0:
      return LabelOfMount(volume->mount, volumes);
    case 1: {
      // Folds the 64-bit id into 32 bits by XOR of its halves. An id of 0x0000000189ABCDEF gives
      // 0x89ABCDEF ^ 1 = 0x89ABCDEE, shown as the halves 89AB and CDEE.
      const auto serial =
          static_cast<std::uint32_t>(volume->stats.fsid ^ (volume->stats.fsid >> 32));
      return SafeFormat(QStringLiteral("%.4x-%.4x"), serial >> 16, serial & 0xFFFFu);
    }
    case 2:
      return volume->mount.fsType;
    case 3:
      return QString::number(volume->stats.nameMax);
    default:
      return {};
  }
}

QString GetVolumeName(const QString& path, const IVolumeSystem& volumes) {
  return GetVolumeInfoText(path, 0, volumes);
}

QString GetFileSystemName(const QString& path, const IVolumeSystem& volumes) {
  return GetVolumeInfoText(path, 2, volumes);
}

QString GetVolumeGuidPath(const QString& mountPoint, const IVolumeSystem& volumes) {
  if (mountPoint.isEmpty()) return {};
  // Trailing slashes are removed to compare with the mount table, but a lone "/" is kept. Unlike
  // MountOfPath, this needs an exact match: a folder below a mount point gives an empty result.
  QString point = mountPoint;
  while (point.size() > 1 && point.endsWith(u'/')) point.chop(1);
  QString device;
  for (const TMountEntry& mount : volumes.Mounts())
    if (mount.mountPoint == point) device = mount.source;  // the last mount there is visible
  return device;
}
