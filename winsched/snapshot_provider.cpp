/*
 * Picks the snapshot provider for a path and names volumes by file system type and device number.
 * DeviceVolumeName builds such a name from the mount table and statx; DeviceVolumeMountPath splits
 * it again and searches the mounts for the same three parts. The way back therefore works only
 * while the device is mounted.
 */
#include "winsched/snapshot_provider.h"

#include <QFile>

#include "platform/btrfs_volume.h"
#include "platform/dir_reader.h"
#include "platform/file_name_codec.h"
#include "platform/volume_system.h"
#include "winsched/btrfs_snapshot_provider.h"
#include "winsched/none_snapshot_provider.h"

namespace {

// The deepest mount that holds path.
const TMountEntry* MountOf(const QList<TMountEntry>& mounts, const QString& path) {
  const TMountEntry* best = nullptr;
  for (const TMountEntry& m : mounts) {
    // The added slash keeps /home2 out of a mount at /home; the root needs its own test because it
    // already ends in one.
    const bool inside = path == m.mountPoint || m.mountPoint == QStringLiteral("/") ||
                        path.startsWith(m.mountPoint + u'/');
    if (inside && (best == nullptr || m.mountPoint.size() >= best->mountPoint.size())) best = &m;
  }
  return best;
}

}  // namespace

bool VssApiAvailable(const QString& fileSystems) {
  QFile file(fileSystems);
  if (!file.open(QIODevice::ReadOnly)) return false;
  // Trimming drops the leading tab of lines without "nodev", and the last field is the type.
  for (const QByteArray& line : file.readAll().split('\n'))
    if (line.trimmed().split('\t').last() == "btrfs") return true;
  return false;
}

std::unique_ptr<ISnapshotProvider> MakeSnapshotProvider(const QString& path) {
  if (IsBtrfsPath(path)) return std::make_unique<TBtrfsSnapshotProvider>();
  return std::make_unique<TNoneSnapshotProvider>();
}

QString DeviceVolumeName(const QString& path) {
  struct statx st {};
  if (StatPath(path, true, st) != 0) return {};
  const QList<TMountEntry> mounts = DefaultVolumeSystem().Mounts();
  const TMountEntry* mount = MountOf(mounts, path);
  const QString type = mount != nullptr ? mount->fsType : QStringLiteral("dev");
  return type + u':' + QString::number(st.stx_dev_major) + u':' + QString::number(st.stx_dev_minor);
}

QString DeviceVolumeMountPath(const QString& volumeName) {
  const QStringList parts = volumeName.split(u':');
  if (parts.size() != 3) return {};
  QString best;
  for (const TMountEntry& m : DefaultVolumeSystem().Mounts()) {
    if (m.fsType != parts[0] || QString::number(m.major) != parts[1] ||
        QString::number(m.minor) != parts[2])
      continue;
    if (best.isEmpty() || m.mountPoint.size() < best.size()) best = m.mountPoint;
  }
  return best;
}
