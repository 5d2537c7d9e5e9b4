/*
 * Asks the kernel about btrfs subvolumes through stat, statfs and ioctl, and has it snapshot or
 * delete them. The functions share no state: what they need is opened or read from /proc afresh in
 * each call, and only TryLockFolder hands an open descriptor to its caller. Snapshot and delete
 * are issued on the descriptor of the parent folder and carry a bare name, while the source of a
 * snapshot travels as a second descriptor. The root found by BtrfsSubvolumeOf is a fitting source.
 */
#include "platform/btrfs_volume.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/btrfs.h>
#include <linux/btrfs_tree.h>
#include <linux/magic.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <cerrno>
#include <cstring>

#include "platform/file_descriptor.h"
#include "platform/file_name_codec.h"

namespace {

// The inode number of the top folder of every btrfs subvolume.
constexpr ino_t kSubvolumeRootInode = 256;
// The bit number of CAP_SYS_ADMIN in the kernel's capability masks, so the value tested is 1 <<
// 21, or 0x200000.
constexpr int kCapSysAdmin = 21;

int OpenFolder(const QString& path) {
  return ::open(EncodeFileName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// The 16 bytes become 32 hex digits, cut at 8, 12, 16 and 20 into the usual 8-4-4-4-12 groups.
QString UuidText(const unsigned char* uuid) {
  const QByteArray hex = QByteArray(reinterpret_cast<const char*>(uuid), BTRFS_FSID_SIZE).toHex();
  return QString::fromLatin1(hex.left(8) + '-' + hex.mid(8, 4) + '-' + hex.mid(12, 4) + '-' +
                             hex.mid(16, 4) + '-' + hex.mid(20));
}

// The folder part of path: path itself when it is a folder, else its parent.
QString FolderOf(const QString& path) {
  struct stat st {};
  if (::stat(EncodeFileName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode)) return path;
  const qsizetype slash = path.lastIndexOf(u'/');
  return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

// "/data/x" gives "/data" and "/data" gives "/". Repeated calls therefore end at "/", which is
// what stops the loops in BtrfsSubvolumeOf.
QString ParentOf(const QString& path) {
  const qsizetype slash = path.lastIndexOf(u'/');
  return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

// Tests the effective set, the one the kernel checks. A status file that cannot be read or parsed
// counts as not having the capability.
bool HasCapSysAdmin() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return false;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (!line.startsWith("CapEff:")) continue;
    bool ok = false;
    const quint64 caps = line.mid(7).trimmed().toULongLong(&ok, 16);
    return ok && (caps & (quint64{1} << kCapSysAdmin)) != 0;
  }
  return false;
}

// The super options of the mount that holds path (field after the " - " separator
// of mountinfo: type, source, options), found by device number and longest prefix.
QByteArray SuperOptionsOf(const QString& path) {
  struct stat st {};
  if (::stat(EncodeFileName(path).constData(), &st) != 0) return {};
  const QByteArray device =
      QByteArray::number(major(st.st_dev)) + ':' + QByteArray::number(minor(st.st_dev));
  QFile info(QStringLiteral("/proc/self/mountinfo"));
  if (!info.open(QIODevice::ReadOnly)) return {};
  const QByteArray target = EncodeFileName(path);
  QByteArray best;
  qsizetype bestLength = -1;
  for (const QByteArray& line : info.readAll().split('\n')) {
    const QList<QByteArray> fields = line.split(' ');
    // The number of optional fields before the dash varies, so the options are counted from the
    // dash: without optional fields it is at index 6 and the options at 9, with one they are at 7
    // and 10.
    const qsizetype dash = fields.indexOf("-");
    if (fields.size() < 5 || dash < 0 || fields.size() < dash + 4 || fields[2] != device) continue;
    const QByteArray& mountPoint = fields[4];
    // The added slash keeps a mount at /mnt/a from claiming /mnt/ab. The root needs its own case,
    // because "//" would match no ordinary path.
    const bool inside =
        target == mountPoint || mountPoint == "/" || target.startsWith(mountPoint + '/');
    if (inside && mountPoint.size() > bestLength) {
      bestLength = mountPoint.size();
      best = fields[dash + 3];
    }
  }
  return best;
}

}  // namespace

bool IsBtrfsPath(const QString& path) {
  struct statfs fs {};
  return ::statfs(EncodeFileName(path).constData(), &fs) == 0 &&
         static_cast<unsigned long>(fs.f_type) == BTRFS_SUPER_MAGIC;
}

std::optional<TBtrfsSubvolume> BtrfsSubvolumeOf(const QString& path) {
  // A path that does not exist (yet) belongs to the volume of its nearest folder.
  QString folder = FolderOf(path);
  // The loop below leaves in st the data of the folder it stops at, and the walk to the
  // subvolume's top starts from that.
  struct stat st {};
  while (::stat(EncodeFileName(folder).constData(), &st) != 0) {
    if (folder == QStringLiteral("/")) return std::nullopt;
    folder = ParentOf(folder);
  }
  // Must come before the walk: inode 256 marks the top of a subvolume on btrfs only.
  if (!IsBtrfsPath(folder)) return std::nullopt;
  // Walk up until the folder is the top of its subvolume (each subvolume has its own
  // device number, so the walk never leaves it).
  while (st.st_ino != kSubvolumeRootInode && folder != QStringLiteral("/")) {
    folder = ParentOf(folder);
    if (::stat(EncodeFileName(folder).constData(), &st) != 0) return std::nullopt;
  }
  TFileDescriptor fd(OpenFolder(folder));
  if (fd.Get() < 0) return std::nullopt;
  btrfs_ioctl_fs_info_args fsInfo{};
  btrfs_ioctl_ino_lookup_args lookup{};
  // With treeid left at 0 the kernel looks in the subvolume of the descriptor and writes that
  // subvolume's id back to treeid. Asking for this first object id needs no privilege, unlike a
  // lookup of other inodes.
  lookup.objectid = BTRFS_FIRST_FREE_OBJECTID;
  if (::ioctl(fd.Get(), BTRFS_IOC_FS_INFO, &fsInfo) != 0 ||
      ::ioctl(fd.Get(), BTRFS_IOC_INO_LOOKUP, &lookup) != 0)
    return std::nullopt;
  return TBtrfsSubvolume{folder, UuidText(fsInfo.fsid), lookup.treeid};
}

int BtrfsCreateReadOnlySnapshot(const QString& subvolumeRoot, const QString& parent,
                                const QString& name) {
  const QByteArray bytes = EncodeFileName(name);
  // The limit is one byte less than the name array, so the zeroed args always keep a final NUL
  // after the memcpy.
  if (bytes.isEmpty() || bytes.size() > BTRFS_SUBVOL_NAME_MAX || bytes.contains('/')) return EINVAL;
  TFileDescriptor source(OpenFolder(subvolumeRoot));
  if (source.Get() < 0) return errno;
  TFileDescriptor target(OpenFolder(parent));
  if (target.Get() < 0) return errno;
  btrfs_ioctl_vol_args_v2 args{};
  args.fd = source.Get();
  // Set at creation, so the snapshot is at no time writable.
  args.flags = BTRFS_SUBVOL_RDONLY;
  std::memcpy(args.name, bytes.constData(), static_cast<size_t>(bytes.size()));
  // The result is taken from errno before the descriptors are destroyed, so closing them cannot
  // replace it.
  return ::ioctl(target.Get(), BTRFS_IOC_SNAP_CREATE_V2, &args) == 0 ? 0 : errno;
}

int BtrfsDeleteSubvolume(const QString& parent, const QString& name) {
  const QByteArray bytes = EncodeFileName(name);
  // This call takes the older argument struct, whose name array is longer, hence a different limit
  // from the one for making a snapshot.
  if (bytes.isEmpty() || bytes.size() > BTRFS_PATH_NAME_MAX || bytes.contains('/')) return EINVAL;
  TFileDescriptor target(OpenFolder(parent));
  if (target.Get() < 0) return errno;
  btrfs_ioctl_vol_args args{};
  std::memcpy(args.name, bytes.constData(), static_cast<size_t>(bytes.size()));
  return ::ioctl(target.Get(), BTRFS_IOC_SNAP_DESTROY, &args) == 0 ? 0 : errno;
}

bool BtrfsMayDeleteSubvolumes(const QString& path) {
  if (HasCapSysAdmin()) return true;
  return SuperOptionsOf(path).split(',').contains("user_subvol_rm_allowed");
}

QStringList FolderNamesWithPrefix(const QString& folder, const QString& prefix) {
  QStringList names;
  DIR* dir = ::opendir(EncodeFileName(folder).constData());
  if (dir == nullptr) return names;
  while (const dirent* entry = ::readdir(dir)) {
    const QString name = DecodeFileName(QByteArray(entry->d_name));
    // Some file systems report no entry types; dropping DT_UNKNOWN would hide every folder there.
    if (entry->d_type != DT_DIR && entry->d_type != DT_UNKNOWN) continue;
    if (name.startsWith(prefix) && name != u'.' && name != QStringLiteral("..")) names << name;
  }
  ::closedir(dir);
  // readdir gives the names in no particular order.
  names.sort();
  return names;
}

bool TryLockFolder(const QString& folder, TFileDescriptor& held) {
  TFileDescriptor fd(OpenFolder(folder));
  // The lock belongs to this one opening of the folder, so a second call conflicts even within the
  // same process. On failure held is left untouched.
  if (!fd.Valid() || ::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) return false;
  held = std::move(fd);
  return true;
}
