#pragma once
// An in-memory volume system for tests: a mount table, labels, device flags and the
// figures of each mount point. A path's figures are those of the longest listed mount
// point that contains it; a mount without figures cannot be read (like a card reader
// without a card).
#include <QHash>

#include "platform/volume_system.h"

class TFakeVolumeSystem final : public IVolumeSystem {
 public:
  // Adds a mount; stats nullopt makes it unreadable.
  TFakeVolumeSystem& Mount(const QString& mountPoint, const QString& fsType, const QString& source,
                           std::optional<TFsStats> stats = TFsStats{0, 1000, 4000, 0x12345678,
                                                                    255}) {
    TMountEntry entry;
    entry.mountPoint = mountPoint;
    entry.root = QStringLiteral("/");
    entry.fsType = fsType;
    entry.source = source;
    m_mounts.append(entry);
    m_stats.insert(mountPoint, stats);
    return *this;
  }
  // Lists a mount point in the file-system table.
  TFakeVolumeSystem& Table(const QString& mountPoint) {
    m_table.append(mountPoint);
    return *this;
  }
  // Lists a network share ("//server/share") in the file-system table.
  TFakeVolumeSystem& TableShare(const QString& share) {
    m_tableShares.append(share);
    return *this;
  }
  TFakeVolumeSystem& Label(const QString& label, const QString& deviceName) {
    m_labels.append({label, deviceName});
    return *this;
  }
  TFakeVolumeSystem& Flags(const QString& deviceName, TDeviceFlags flags) {
    m_flags.insert(deviceName, flags);
    return *this;
  }

  QList<TMountEntry> Mounts() const override { return m_mounts; }
  QStringList TableMountPoints() const override { return m_table; }
  QStringList TableShares() const override { return m_tableShares; }
  QList<TVolumeLabel> Labels() const override { return m_labels; }
  TDeviceFlags DeviceFlags(const QString& deviceName) const override {
    return m_flags.value(deviceName);
  }
  std::optional<TFsStats> StatFs(const QString& path) const override {
    QString best;
    for (auto it = m_stats.begin(); it != m_stats.end(); ++it) {
      const QString& point = it.key();
      const bool under =
          point == QLatin1String("/") || path == point || path.startsWith(point + QLatin1Char('/'));
      if (under && point.size() > best.size()) best = point;
    }
    return best.isEmpty() ? std::nullopt : m_stats.value(best);
  }

 private:
  QList<TMountEntry> m_mounts;
  QStringList m_table;
  QStringList m_tableShares;
  QList<TVolumeLabel> m_labels;
  QHash<QString, TDeviceFlags> m_flags;
  QHash<QString, std::optional<TFsStats>> m_stats;
};
