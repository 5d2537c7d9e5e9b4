#pragma once
// What Korvane needs to know about mounted volumes: the mount table, the mounts the
// system expects, the labels of the block devices, the kind of a device and the
// figures of a mounted file system.
//
// IVolumeSystem is the seam; TLinuxVolumeSystem reads /proc/self/mountinfo,
// /etc/fstab, /dev/disk/by-label, /sys/class/block and statfs(2). Its file locations can be pointed
// at fixture folders, and tests may also derive their own fakes. Implementations are
// stateless readers: every call looks at the system afresh and may be made from any
// thread (the mount table is read every time, but its text is parsed only when it
// changed since the last call).
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

// One line of the mount table. Texts are decoded losslessly (file_name_codec.h).
struct TMountEntry {
  QString mountPoint;  // absolute, without trailing "/" except for "/" itself
  QString root;        // the folder of the file system that is mounted there
  QString fsType;      // "ext4", "cifs", "fuse.sshfs", ...
  QString source;      // "/dev/sdb1", "//server/share", "host:/export", "tmpfs", ...
  std::uint32_t major = 0;
  std::uint32_t minor = 0;
};

// A file-system label and the kernel name of the block device that carries it ("sdb1").
struct TVolumeLabel {
  QString label;
  QString deviceName;
};

// What sysfs tells of a block device (a partition inherits the flags of its disk).
struct TDeviceFlags {
  bool removable = false;  // the disk's removable flag
  bool usb = false;        // the device hangs off a USB bus
  bool optical = false;    // a CD/DVD drive
};

// statfs(2) of a path.
struct TFsStats {
  std::uint64_t magic = 0;           // f_type
  std::uint64_t bytesAvailable = 0;  // available to unprivileged users
  std::uint64_t bytesTotal = 0;
  std::uint64_t fsid = 0;     // both words of f_fsid
  std::uint32_t nameMax = 0;  // longest name component
  // Files (inodes) the file system can hold and those still free; both 0 where it does
  // not count them (some network and FUSE file systems, btrfs).
  std::uint64_t inodesTotal = 0;
  std::uint64_t inodesAvailable = 0;
};

// The bytes a new file can still take on the file system: its available bytes, but 0
// when it counts files and has no free one left, since then no new file can be made
// however many bytes are free.
std::uint64_t RoomForNewFiles(const TFsStats& stats);

class IVolumeSystem {
 public:
  virtual ~IVolumeSystem() = default;
  // The mount table in the kernel's order (later lines mount over earlier ones); empty
  // when it cannot be read.
  virtual QList<TMountEntry> Mounts() const = 0;
  // The mount points the system's file-system table lists (mounted or not), without
  // "/" and entries that mount nothing (swap); empty when it cannot be read.
  virtual QStringList TableMountPoints() const = 0;
  // The network shares ("//server/share") the file-system table mounts, mounted or
  // not, in its order; empty when it cannot be read.
  virtual QStringList TableShares() const = 0;
  // Every labelled block device; empty when there are none or they cannot be read.
  virtual QList<TVolumeLabel> Labels() const = 0;
  // Flags of a device given by its kernel name; all false when unknown.
  virtual TDeviceFlags DeviceFlags(const QString& deviceName) const = 0;
  // Figures of the file system that holds path; nullopt when statfs fails.
  virtual std::optional<TFsStats> StatFs(const QString& path) const = 0;
};

class TLinuxVolumeSystem final : public IVolumeSystem {
 public:
  struct TLocations {
    QString mountInfo = QStringLiteral("/proc/self/mountinfo");
    QString byLabel = QStringLiteral("/dev/disk/by-label");
    QString sysClassBlock = QStringLiteral("/sys/class/block");
    QString fstab = QStringLiteral("/etc/fstab");
  };

  TLinuxVolumeSystem() = default;
  explicit TLinuxVolumeSystem(TLocations locations) : m_locations(std::move(locations)) {}

  QList<TMountEntry> Mounts() const override;
  QStringList TableMountPoints() const override;
  QStringList TableShares() const override;
  QList<TVolumeLabel> Labels() const override;
  TDeviceFlags DeviceFlags(const QString& deviceName) const override;
  std::optional<TFsStats> StatFs(const QString& path) const override;

 private:
  TLocations m_locations;
};

// The system's own volumes; lives for the whole program. A test may set
// KORVANE_FSTAB to a file that stands in for /etc/fstab.
const IVolumeSystem& DefaultVolumeSystem();

// The mount points of the text of an fstab file: the second field of each line that is
// no comment, octal escapes ("\040") undone, without "/", "none" and swap entries.
QStringList ParseFstabMountPoints(const QByteArray& text);

// The shares of the text of an fstab file: the first field of each line that is no
// comment and names one as "//server/share" (octal escapes undone, the rest of a
// longer path dropped).
QStringList ParseFstabShares(const QByteArray& text);

// Parses the text of a mountinfo file; malformed lines are skipped.
QList<TMountEntry> ParseMountInfo(const QByteArray& text);

// The kernel name of the device a mount source names ("/dev/mapper/x" resolved to "dm-0",
// "/dev/sdb1" to "sdb1"); empty for a source that is no device path.
QString DeviceNameOfSource(const QString& source);
