#pragma once
// A fixture machine on disk for the real volume reader: a mountinfo file, a by-label
// folder and a sysfs block-device tree in a temporary folder. Mount points can be real
// folders inside the fixture, so that statfs works on them.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "platform/volume_system.h"

class TVolumeFixture final {
 public:
  TVolumeFixture() {
    QDir().mkpath(Path("by-label"));
    QDir().mkpath(Path("class/block"));
  }

  bool IsValid() const { return m_dir.isValid(); }
  QString Path(const QString& relative) const { return m_dir.path() + u'/' + relative; }

  // A line of the mount table; mountPoint is created when it lies in the fixture.
  void AddMount(const QString& mountPoint, const QString& fsType, const QString& source) {
    if (mountPoint.startsWith(m_dir.path())) QDir().mkpath(mountPoint);
    QString escaped = mountPoint;
    escaped.replace(u' ', QLatin1String("\\040"));
    m_mountInfo += QStringLiteral("%1 1 8:%1 / %2 rw - %3 %4 rw\n")
                       .arg(++m_mounts)
                       .arg(escaped, fsType, source)
                       .toUtf8();
    WriteFile(Path("mountinfo"), m_mountInfo);
  }

  // A label link as udev writes it (unsafe bytes as "\xHH").
  void AddLabel(const QString& escapedLabel, const QString& deviceName) {
    QFile::link("../../" + deviceName, Path("by-label/" + escapedLabel));
  }

  // A disk in the device tree below diskPath ("devices/.../block/sdb") with its
  // removable flag, and a partition folder in it when partition is given.
  void AddDevice(const QString& diskPath, const QString& partition, bool removable) {
    const QString disk = Path(diskPath);
    QDir().mkpath(disk);
    WriteFile(disk + "/removable", removable ? "1\n" : "0\n");
    QString device = diskPath;
    if (!partition.isEmpty()) {
      QDir().mkpath(disk + u'/' + partition);
      WriteFile(disk + u'/' + partition + "/partition", "1\n");
      device += u'/' + partition;
    }
    const QString name = partition.isEmpty() ? QFileInfo(diskPath).fileName() : partition;
    QFile::link("../../" + device, Path("class/block/" + name));
  }

  TLinuxVolumeSystem System() const {
    TLinuxVolumeSystem::TLocations locations;
    locations.mountInfo = Path("mountinfo");
    locations.byLabel = Path("by-label");
    locations.sysClassBlock = Path("class/block");
    locations.fstab = Path("fstab");
    return TLinuxVolumeSystem(locations);
  }

 private:
  static void WriteFile(const QString& path, const QByteArray& data) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(data);
  }

  QTemporaryDir m_dir;
  QByteArray m_mountInfo;
  int m_mounts = 0;
};
