#pragma once
// The volumes as they stand when first asked: the mount table, the file-system table,
// the labels and each device's flags are read from the system once and then answered
// from memory, so that a walk that asks for the volume of many folders (the preview of
// a task with hundreds of entries) does not read the mount table again for each.
// statfs(2) figures change as files are written and are always asked afresh.
// Unlike the system's readers, a snapshot keeps state: it is used on one thread.
#include <QHash>
#include <optional>

#include "platform/volume_system.h"

class TVolumeSnapshot final : public IVolumeSystem {
 public:
  // system must outlive the snapshot.
  explicit TVolumeSnapshot(const IVolumeSystem& system) : m_system(system) {}

  QList<TMountEntry> Mounts() const override;
  QStringList TableMountPoints() const override;
  QStringList TableShares() const override;
  QList<TVolumeLabel> Labels() const override;
  TDeviceFlags DeviceFlags(const QString& deviceName) const override;
  std::optional<TFsStats> StatFs(const QString& path) const override;

 private:
  const IVolumeSystem& m_system;
  mutable std::optional<QList<TMountEntry>> m_mounts;
  mutable std::optional<QStringList> m_tableMountPoints;
  mutable std::optional<QStringList> m_tableShares;
  mutable std::optional<QList<TVolumeLabel>> m_labels;
  mutable QHash<QString, TDeviceFlags> m_flags;
};
