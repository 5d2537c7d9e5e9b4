#pragma once
// A btrfs file system for a test: an image file made with truncate and mkfs.btrfs,
// attached to a loop device and mounted in a folder of the test; the destructor
// unmounts it and detaches the loop device. Needs root and the btrfs tools; where
// either is missing or the kernel refuses the mount, Mounted() is false and Reason()
// says why, so that the test can skip with that message.
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>

#include "platform/testing/peer_tool.h"

class TBtrfsImage final {
 public:
  // folder: a scratch folder of the test; options: extra mount options ("" for none).
  explicit TBtrfsImage(const QString& folder, const QString& options = QString())
      : m_image(folder + QStringLiteral("/btrfs.img")), m_mount(folder + QStringLiteral("/btrfs")) {
    if (::geteuid() != 0) {
      m_reason = QStringLiteral("btrfs volume: needs root to attach and mount an image");
      return;
    }
    if (FindTool({QStringLiteral("mkfs.btrfs")}).isEmpty()) {
      m_reason = QStringLiteral(
          "btrfs volume: mkfs.btrfs is missing (scripts/setup installs btrfs-progs)");
      return;
    }
    QDir().mkpath(m_mount);
    const TToolResult made = RunTool(QStringLiteral("truncate"),
                                     {QStringLiteral("-s"), QStringLiteral("256M"), m_image});
    const TToolResult formatted =
        RunTool(QStringLiteral("mkfs.btrfs"), {QStringLiteral("-q"), m_image});
    const TToolResult loop = RunTool(QStringLiteral("losetup"),
                                     {QStringLiteral("--find"), QStringLiteral("--show"), m_image});
    if (!made.ok() || !formatted.ok() || !loop.ok()) {
      m_reason = QStringLiteral("btrfs volume: the image could not be made or attached: ") +
                 QString::fromLocal8Bit(formatted.err + loop.err);
      return;
    }
    m_device = QString::fromLocal8Bit(loop.out).trimmed();
    QStringList args{QStringLiteral("-t"), QStringLiteral("btrfs")};
    if (!options.isEmpty()) args << QStringLiteral("-o") << options;
    const TToolResult mounted = RunTool(QStringLiteral("mount"), args << m_device << m_mount);
    m_mounted = mounted.ok();
    if (!m_mounted)
      m_reason = QStringLiteral("btrfs volume: the kernel refused the mount: ") +
                 QString::fromLocal8Bit(mounted.err);
  }
  ~TBtrfsImage() {
    if (m_mounted) RunTool(QStringLiteral("umount"), {m_mount});
    if (!m_device.isEmpty()) RunTool(QStringLiteral("losetup"), {QStringLiteral("-d"), m_device});
    QFile::remove(m_image);
  }
  TBtrfsImage(const TBtrfsImage&) = delete;
  TBtrfsImage& operator=(const TBtrfsImage&) = delete;

  bool Mounted() const { return m_mounted; }
  const QString& Reason() const { return m_reason; }
  // The mount point: the top of the file system's first subvolume.
  const QString& Root() const { return m_mount; }
  // The names of the subvolumes below the mount point, as "btrfs subvolume list" gives them.
  QStringList Subvolumes() const {
    const TToolResult list = RunTool(
        QStringLiteral("btrfs"), {QStringLiteral("subvolume"), QStringLiteral("list"), m_mount});
    QStringList names;
    for (const QString& line : QString::fromLocal8Bit(list.out).split(u'\n', Qt::SkipEmptyParts))
      names << line.section(QStringLiteral(" path "), 1);
    return names;
  }

 private:
  QString m_image;
  QString m_mount;
  QString m_device;
  QString m_reason;
  bool m_mounted = false;
};
