/*
 * Finds out whether a backup destination can be reached, what kind of place it is and which file
 * system it has. The checks share one path: ResolveVolumePath deals with paths that name a volume,
 * then GetPathType sorts the result into local, removable, network or missing. DestinationStatus
 * and CheckDestination also try one reconnect before they give up on a path. Drives, shares and
 * prompts are reached through the services or volumes passed in. A few small rules on file names,
 * drive kinds and passwords follow at the end.
 */
#include "foundation/destinations.h"

#include <QDir>

#include "foundation/drives.h"
#include "foundation/foundation_logging.h"
#include "foundation/path_utils.h"
#include "foundation/safe_format.h"
#include "foundation/size_text.h"
#include "foundation/translate.h"
#include "foundation/volume_paths.h"

namespace {

// statfs magic numbers of the file systems that have a name of their own.
constexpr std::uint64_t kExtMagic = 0xEF53;  // ext2, ext3 and ext4
constexpr std::uint64_t kBtrfsMagic = 0x9123683E;
constexpr std::uint64_t kNtfs3Magic = 0x7366746E;
constexpr std::uint64_t kNtfsMagic = 0x5346544E;
constexpr std::uint64_t kExfatMagic = 0x2011BAB0;
constexpr std::uint64_t kFatMagic = 0x4D44;  // msdos and vfat
constexpr std::uint64_t kNfsMagic = 0x6969;
constexpr std::uint64_t kSmbMagic = 0x517B;
constexpr std::uint64_t kCifsMagic = 0xFF534D42;
constexpr std::uint64_t kSmb2Magic = 0xFE534D42;

// A number without a case of its own comes out as fsLtfs. Failed lookups never get here;
// GetFileSystemType answers those with fsNotAvail.
TFileSystem FileSystemOfMagic(std::uint64_t magic) {
  switch (magic) {
    case kExtMagic:
      return TFileSystem::fsExt4;
    case kBtrfsMagic:
      return TFileSystem::fsBTRFS;
    case kNtfs3Magic:
    case kNtfsMagic:
      return TFileSystem::fsNtfs;
    case kExfatMagic:
      return TFileSystem::fsExtFat;
    case kFatMagic:
      return TFileSystem::fsFat;
    case kNfsMagic:
    case kSmbMagic:
    case kCifsMagic:
    case kSmb2Magic:
      // Network file systems are also recognised by number, for mounts whose path doesn't look
      // like a network path.
      return TFileSystem::fsRemote;
    default:
      return TFileSystem::fsLtfs;
  }
}

// " (<free> free of <total>)" of the volume that holds path.
QString SpaceText(const QString& path, const IVolumeSystem& volumes) {
  return QStringLiteral(" (") +
         SafeFormat(
             Tr("%s free of %s"),
             SizeToText(false, static_cast<std::int64_t>(GetFreeDiskSpace(path, volumes))),
             SizeToText(false, static_cast<std::int64_t>(GetTotalDiskSpace(path, volumes)))) +
         u')';
}

// The path type, after one reconnect attempt when the path is not available.
TPathType PathTypeReconnected(const QString& path, const TDestinationServices& services) {
  TPathType type = GetPathType(path, *services.volumes);
  if (type == TPathType::ptNotAvailable) {
    // Tried once only and its result isn't looked at; the second GetPathType decides.
    services.shares->ReconnectNetPath(path);
    type = GetPathType(path, *services.volumes);
  }
  return type;
}

}  // namespace

// Sets code to 0 for a local destination, 1 for one on a server and 2 for one that isn't
// available. A path that names a volume is settled by the first switch alone; the path type
// matters only for the others.
QString DestinationStatus(const QString& path, int& code, const TDestinationServices& services) {
  const IVolumeSystem& volumes = *services.volumes;
  const QString notAvailable = Tr("Backup destination not available");
  const QString local = Tr("Backup destination on local drive");
  code = 0;
  // A copy, because resolving rewrites the string it is given; the text below shows the rewritten
  // place.
  QString resolved = path, label;
  TQuietDrivePrompts quiet;
  switch (ResolveVolumePath(resolved, label, false, volumes, quiet)) {
    case TVolumeResolve::vrNotAvailable:
      code = 2;
      return notAvailable;
    case TVolumeResolve::vrResolved:
      return local + u' ' + resolved + SpaceText(resolved, volumes);
    case TVolumeResolve::vrNoVolumePath:
      break;
  }
  switch (PathTypeReconnected(path, services)) {
    case TPathType::ptNetwork:
      code = 1;
      return Tr("Backup destination on server");
    case TPathType::ptNotAvailable:
      code = 2;
      return notAvailable;
    case TPathType::ptNoDrive:
      // Without a drive in the path, the space shown is that of the current folder.
      return local + SpaceText(QDir::currentPath(), volumes);
    case TPathType::ptLocal:
    case TPathType::ptRemovable:
      break;
  }
  return local + SpaceText(path, volumes);
}

QString DestinationStatusText(const QString& path, const TDestinationServices& services) {
  int code = 0;
  return DestinationStatus(path, code, services);
}

// Path is both input and output: resolving may replace it, and the later steps work with the
// replaced text. Local places pass at once, removable ones need a readable label, and network ones
// must be connected.
bool CheckDestination(const QString& title, const QString& userName, const QString& password,
                      QString& path, bool quiet, const TDestinationServices& services) {
  QString label;
  TQuietDrivePrompts quietPrompts;
  // services.prompts is dereferenced only when quiet is false, so quiet callers need not supply
  // it.
  IDrivePrompts& prompts = quiet ? quietPrompts : *services.prompts;
  if (ResolveVolumePath(path, label, !quiet, *services.volumes, prompts) ==
      TVolumeResolve::vrNotAvailable)
    return false;
  switch (PathTypeReconnected(path, services)) {
    case TPathType::ptNotAvailable:
      return false;
    case TPathType::ptRemovable: {
      QString volumeLabel;
      // The label itself isn't used; being able to read it shows that a medium is there.
      return GetVolumeLabel(path, volumeLabel, *services.volumes);
    }
    case TPathType::ptLocal:
    case TPathType::ptNoDrive:
      return true;
    case TPathType::ptNetwork:
      break;
  }
  // Asks only when a user is named without a password; with no user name the connection is tried
  // directly.
  if (!userName.isEmpty() && password.isEmpty()) {
    const QString prompt = SafeFormat(
        Tr("Network connection to \"%s\" for user \"%s\" requires a password!"), path, userName);
    QString entered;
    if (quiet) {
      // With nobody to ask, the text goes to the log as the reason for the refusal.
      qCWarning(lcFoundation).noquote() << prompt;
      return false;
    }
    if (!services.prompts->QueryPassword(title, prompt, entered)) return false;
    // Must come before ConnectToNetPath, whose call carries no password.
    services.shares->SetNetAccount(userName, entered);
  }
  return services.shares->ConnectToNetPath(path, services.state->LoginName, true, !quiet) == 0;
}

bool CheckDestinationPath(const QString& title, QString& path, bool quiet,
                          const TDestinationServices& services) {
  // The empty user name means that no password is ever asked for here.
  return CheckDestination(title, QString(), QString(), path, quiet, services);
}

TFileSystem GetFileSystemType(const QString& path, const IVolumeSystem& volumes) {
  QString resolved = path, label;
  TQuietDrivePrompts quiet;
  if (ResolveVolumePath(resolved, label, false, volumes, quiet) == TVolumeResolve::vrNotAvailable)
    return TFileSystem::fsNotAvail;
  // Network paths are answered without a StatFs call. A path without a drive counts as not
  // available here, though DestinationStatus treats it as local.
  switch (GetPathType(resolved, volumes)) {
    case TPathType::ptNetwork:
      return TFileSystem::fsRemote;
    case TPathType::ptNotAvailable:
    case TPathType::ptNoDrive:
      return TFileSystem::fsNotAvail;
    case TPathType::ptLocal:
    case TPathType::ptRemovable:
      break;
  }
  const auto mount = MountOfPath(resolved, volumes);
  // A path without a known mount and a failed StatFs both end as fsNotAvail.
  const auto stats = mount ? volumes.StatFs(mount->mountPoint) : std::nullopt;
  return stats ? FileSystemOfMagic(stats->magic) : TFileSystem::fsNotAvail;
}

QString FileSystemTypeName(TFileSystem fileSystem) {
  // There is no default case, so a compiler that warns about switches can point out a new
  // enumerator. fsFat uses the return after the switch.
  switch (fileSystem) {
    case TFileSystem::fsNotAvail:
      return QStringLiteral("n/a");
    case TFileSystem::fsNtfs:
      return QStringLiteral("NTFS");
    case TFileSystem::fsExtFat:
      return QStringLiteral("exFAT");
    case TFileSystem::fsLtfs:
      return QStringLiteral("LTFS");
    case TFileSystem::fsRemote:
      return QStringLiteral("Remote");
    case TFileSystem::fsReFS:
      return QStringLiteral("ReFS");
    case TFileSystem::fsBTRFS:
      return QStringLiteral("BTRFS");
    case TFileSystem::fsCryptomat:
      return QStringLiteral("CryptomatorFS");
    case TFileSystem::fsExt4:
      return QStringLiteral("Ext4");
    case TFileSystem::fsFat:
      break;
  }
  return QStringLiteral("FAT/FAT32");
}

bool IsSkippedFile(bool skip, const QString& fileName) {
  // The whole string is compared, so fileName must come without its folder; with skip false no
  // file is skipped.
  return skip && (fileName.compare(QLatin1String("$TimeStamp.kvu"), Qt::CaseInsensitive) == 0 ||
                  fileName.compare(QLatin1String("VssBackupDoc.xml"), Qt::CaseInsensitive) == 0);
}

bool IsLinkMarker(const QString& fileName) {
  return GetExtNoDot(fileName).compare(QLatin1String("kvlink"), Qt::CaseInsensitive) == 0;
}

bool IsRemovableOrNoRoot(const QString& path, const IVolumeSystem& volumes) {
  const TDriveKind kind = GetDriveKind(path, volumes);
  // A path without a root is treated like a removable drive.
  return kind == TDriveKind::dkRemovable || kind == TDriveKind::dkNoRoot;
}

int CryptModeFromPassword(const QByteArray& password) {
  if (password.isEmpty()) return 0;
  // Counts bytes, not characters: 15 bytes give 1 and 16 give 3, so eight letters of two bytes
  // each already reach 3. The value 2 is never returned.
  return password.size() < 16 ? 1 : 3;
}
