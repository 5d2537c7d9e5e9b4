/*
 * Fills the snapshot's memory lazily from inside const methods, without a lock, and lets StatFs
 * pass straight through to the system behind it.
 */
#include "platform/volume_snapshot.h"

namespace {

// The value kept in slot, read into it at the first call.
template <class T, class Read>
const T& Kept(std::optional<T>& slot, Read&& read) {
  // An empty list fills the slot as well, so a table that gave nothing is not read again.
  if (!slot) slot = read();
  return *slot;
}

}  // namespace

QList<TMountEntry> TVolumeSnapshot::Mounts() const {
  return Kept(m_mounts, [this] { return m_system.Mounts(); });
}

QStringList TVolumeSnapshot::TableMountPoints() const {
  return Kept(m_tableMountPoints, [this] { return m_system.TableMountPoints(); });
}

QStringList TVolumeSnapshot::TableShares() const {
  return Kept(m_tableShares, [this] { return m_system.TableShares(); });
}

QList<TVolumeLabel> TVolumeSnapshot::Labels() const {
  return Kept(m_labels, [this] { return m_system.Labels(); });
}

TDeviceFlags TVolumeSnapshot::DeviceFlags(const QString& deviceName) const {
  const auto kept = m_flags.constFind(deviceName);
  if (kept != m_flags.cend()) return *kept;
  // Flags are kept per name, including the all-false ones of an unknown device.
  return *m_flags.insert(deviceName, m_system.DeviceFlags(deviceName));
}

std::optional<TFsStats> TVolumeSnapshot::StatFs(const QString& path) const {
  return m_system.StatFs(path);
}
