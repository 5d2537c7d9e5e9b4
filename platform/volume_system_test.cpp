/*
 * Tests the volume readers at three levels: the parsers on text in memory, TLinuxVolumeSystem on a
 * fixture of files and links, and the running system itself. The fixture's tests share the labels
 * and devices laid down in SetUp and add mount lines of their own where they need them. ASSERT
 * checks stand before list elements and optionals are used, since a failed EXPECT would let the
 * test run on into a value that is not there.
 */
#include "platform/volume_system.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/testing/qt_printers.h"
#include "platform/testing/scratch_dir.h"
#include "platform/testing/volume_fixture.h"

namespace {

// Two of the eight lines remain. The root and both swap lines drop out, the indented comment is
// recognised once its leading blanks are gone, and broken-line has too few fields. Tabs separate
// fields as blanks do, and the share's mount point loses its final slash.
TEST(ParseFstabMountPoints, ListsWhatTheTableMountsButNotRootOrSwap) {
  const QByteArray text =
      "# <file system> <mount point> <type> <options> <dump> <pass>\n"
      "UUID=1234 / ext4 errors=remount-ro 0 1\n"
      "UUID=5678 none swap sw 0 0\n"
      "/swapfile swap swap defaults 0 0\n"
      "LABEL=BACKUP\t/mnt/backup\text4\tnoauto,user 0 2\n"
      "//nas/share /mnt/my\\040share/ cifs credentials=/x 0 0\n"
      "  # /mnt/commented ext4\n"
      "broken-line\n";
  EXPECT_EQ(ParseFstabMountPoints(text), (QStringList{"/mnt/backup", "/mnt/my share"}));
}

// Shares are told by the leading // of the first field, so the UUID, the NFS export and the
// commented line drop out, and //nas lacks a share name. The deeper path is cut back to its share
// after \040 has become a blank.
TEST(ParseFstabShares, ListsTheSharesOfTheTableByServerAndShareOnly) {
  const QByteArray text =
      "UUID=1234 / ext4 errors=remount-ro 0 1\n"
      "//nas/share /mnt/my\\040share/ cifs credentials=/x 0 0\n"
      "//nas/my\\040docs/sub/deeper /mnt/docs cifs noauto 0 0\n"
      "# //nas/commented /mnt/c cifs 0 0\n"
      "//nas /mnt/server-only cifs 0 0\n"
      "host:/export /mnt/nfs nfs defaults 0 0\n";
  EXPECT_EQ(ParseFstabShares(text), (QStringList{"//nas/share", "//nas/my docs"}));
}

// The first three lines carry one, two and no optional tags, which puts the dash at index 7, 8 and
// 6; type and source can only be found by counting from it.
TEST(ParseMountInfo, ReadsFieldsAroundOptionalTagsAndUnescapes) {
  const QByteArray text =
      "28 1 254:0 / / rw,relatime shared:1 - ext4 /dev/vda rw\n"
      "61 28 8:17 /sub /media/me/BACKUP\\040DISK rw,nosuid shared:5 master:2 - vfat /dev/sdb1 "
      "rw,uid=1000\n"
      "70 28 0:55 / /mnt/back\\134slash rw - cifs //server/share rw,vers=3.1.1\n"
      "71 28 0:56 / /mnt/caf\\303\\251 rw - tmpfs tmpfs rw\n"
      "garbage line\n"
      "72 28 0:57 / relative rw - tmpfs tmpfs rw\n"
      "\n";
  const QList<TMountEntry> mounts = ParseMountInfo(text);
  // The garbage line has no dash, the relative mount point no leading slash and the last line no
  // text, which leaves four mounts.
  ASSERT_EQ(mounts.size(), 4);
  EXPECT_EQ(mounts[0].mountPoint, "/");
  EXPECT_EQ(mounts[0].fsType, "ext4");
  EXPECT_EQ(mounts[0].major, 254u);
  EXPECT_EQ(mounts[1].mountPoint, "/media/me/BACKUP DISK");
  EXPECT_EQ(mounts[1].root, "/sub");
  EXPECT_EQ(mounts[1].fsType, "vfat");
  EXPECT_EQ(mounts[1].source, "/dev/sdb1");
  EXPECT_EQ(mounts[1].minor, 17u);
  EXPECT_EQ(mounts[2].mountPoint, "/mnt/back\\slash");
  EXPECT_EQ(mounts[2].source, "//server/share");
  // \303\251 are the two UTF-8 bytes of one letter, so this fails if bytes are decoded one by one.
  EXPECT_EQ(mounts[3].mountPoint, QString::fromUtf8("/mnt/café"));
}

TEST(ParseMountInfo, KeepsBytesThatAreNotUtf8) {
  const auto mounts = ParseMountInfo("5 1 8:1 / /mnt/\\377x rw - ext4 /dev/sda1 rw\n");
  ASSERT_EQ(mounts.size(), 1);
  // Octal 377 is the byte 0xFF, which cannot occur in UTF-8; it arrives as the lone surrogate
  // U+DCFF, so the byte is not lost.
  EXPECT_EQ(mounts[0].mountPoint, QStringLiteral(u"/mnt/\xDCFFx"));
}

// A fixture of by-label links and a sysfs device tree, read by the real reader.
class LinuxVolumeSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_fixture.IsValid());
    // The label is written the way udev does it, with its blank as \x20, and must come back with a
    // real one.
    m_fixture.AddLabel("BACKUP\\x20DISK", "sdb1");
    m_fixture.AddLabel("home", "dm-0");
    // The usb1 part of this path is what makes sdb1 count as a USB device; the two ata paths lack
    // it.
    m_fixture.AddDevice("devices/pci0000:00/usb1/1-1/host6/block/sdb", "sdb1", false);
    m_fixture.AddDevice("devices/pci0000:00/ata2/host1/block/sdc", "sdc1", true);
    m_fixture.AddDevice("devices/pci0000:00/ata3/host2/block/sr0", "", true);
  }

  TLinuxVolumeSystem System() const { return m_fixture.System(); }

  TVolumeFixture m_fixture;
};

TEST_F(LinuxVolumeSystemTest, ReadsLabelsWithTheirDevices) {
  const QList<TVolumeLabel> labels = System().Labels();
  ASSERT_EQ(labels.size(), 2);
  // Labels sorts the links by name, so the order of the two can be relied on.
  EXPECT_EQ(labels[0].label, "BACKUP DISK");
  EXPECT_EQ(labels[0].deviceName, "sdb1");
  EXPECT_EQ(labels[1].label, "home");
  EXPECT_EQ(labels[1].deviceName, "dm-0");
}

TEST_F(LinuxVolumeSystemTest, ReadsDeviceFlagsFromTheDeviceTree) {
  const TLinuxVolumeSystem system = System();
  struct TCase {
    const char* device;
    bool removable, usb, optical;
  };
  // No device nvme9n1 was added, so its path does not resolve, and ../sdb1 is turned down for its
  // slash; both keep the default flags.
  const TCase cases[] = {
      {"sdb1", false, true, false},  // USB disk that calls itself fixed
      {"sdc1", true, false, false},  // card reader: the partition inherits the disk's flag
      {"sr0", true, false, true},       {"nvme9n1", false, false, false},
      {"../sdb1", false, false, false},
  };
  for (const auto& c : cases) {
    const TDeviceFlags flags = system.DeviceFlags(QString::fromUtf8(c.device));
    EXPECT_EQ(flags.removable, c.removable) << c.device;
    EXPECT_EQ(flags.usb, c.usb) << c.device;
    EXPECT_EQ(flags.optical, c.optical) << c.device;
  }
}

TEST_F(LinuxVolumeSystemTest, ReadsTheMountTableAndStatfs) {
  m_fixture.AddMount("/", "ext4", "/dev/sda1");
  const TLinuxVolumeSystem system = System();
  ASSERT_EQ(system.Mounts().size(), 1);
  const auto stats = system.StatFs(m_fixture.Path("by-label"));
  ASSERT_TRUE(stats.has_value());
  EXPECT_GT(stats->bytesTotal, 0u);
  EXPECT_LE(stats->bytesAvailable, stats->bytesTotal);
  EXPECT_GT(stats->nameMax, 0u);
  EXPECT_FALSE(system.StatFs(m_fixture.Path("missing")).has_value());
  // Mounts uses only the first location, which names no readable table here; the result is an
  // empty list and not an error.
  EXPECT_TRUE(TLinuxVolumeSystem(TLinuxVolumeSystem::TLocations{m_fixture.Path("none"), {}, {}})
                  .Mounts()
                  .isEmpty());
}

TEST_F(LinuxVolumeSystemTest, SeesEveryChangeOfTheMountTable) {
  // Each call reads the table afresh, whatever another reader parsed last.
  const TLinuxVolumeSystem system = System();
  const TLinuxVolumeSystem missing(TLinuxVolumeSystem::TLocations{m_fixture.Path("none"), {}, {}});
  m_fixture.AddMount("/", "ext4", "/dev/sda1");
  ASSERT_EQ(system.Mounts().size(), 1);
  // This call replaces the shared last text with an empty one, so the next call has to parse the
  // table again and must find one mount, not none.
  EXPECT_TRUE(missing.Mounts().isEmpty());
  ASSERT_EQ(system.Mounts().size(), 1);
  m_fixture.AddMount("/media/stick", "vfat", "/dev/sdb1");
  const QList<TMountEntry> mounts = system.Mounts();
  ASSERT_EQ(mounts.size(), 2);
  EXPECT_EQ(mounts[1].mountPoint, "/media/stick");
  EXPECT_EQ(mounts[1].fsType, "vfat");
}

// Reads the real mount table of the test process, of which only the root mount can be counted on.
TEST(DefaultVolumeSystem, SeesTheRootMount) {
  bool root = false;
  for (const TMountEntry& mount : DefaultVolumeSystem().Mounts()) root |= mount.mountPoint == "/";
  EXPECT_TRUE(root);
}

TEST(RoomForNewFiles, IsNoneWhenTheFileSystemHasNoFileLeft) {
  const struct {
    std::uint64_t inodesTotal, inodesAvailable, room;
  } cases[] = {
      {1000, 10, 5000},  // files and bytes left
      {1000, 0, 0},      // no file left: bytes alone make no new file
      {0, 0, 5000},      // files not counted (some network and FUSE file systems)
  };
  for (const auto& c : cases) {
    TFsStats stats;
    // The bytes are the same in each case, so the inode counts alone decide the result.
    stats.bytesAvailable = 5000;
    stats.inodesTotal = c.inodesTotal;
    stats.inodesAvailable = c.inodesAvailable;
    EXPECT_EQ(RoomForNewFiles(stats), c.room) << c.inodesTotal << " " << c.inodesAvailable;
  }
}

// A tmpfs limited to three inodes runs out of files after two creations, which makes a full inode
// table cheap to produce. Mounting it needs privileges, so the test is skipped where they are
// lacking.
TEST(LinuxVolumeSystem, StatfsTellsTheFreeFilesOfAFileSystemThatCountsThem) {
  TScratchDir scratch;
  ASSERT_TRUE(scratch.isValid());
  const QByteArray at = scratch.bytes() + "/mnt";
  ASSERT_EQ(::mkdir(at.constData(), 0755), 0);
  // The skip returns before the guard below exists, so nothing is unmounted that was not mounted
  // here.
  if (::mount("tmpfs", at.constData(), "tmpfs", 0, "size=1m,nr_inodes=3") != 0)
    GTEST_SKIP() << "this process may not mount a tmpfs";
  // The destructor unmounts also when a failed ASSERT returns early. Being declared after scratch,
  // the guard is destroyed before it, so the tmpfs is detached before the folder it lies in is
  // given up. MNT_DETACH works even while the mount is still in use.
  struct Unmount {
    QByteArray at;
    ~Unmount() { ::umount2(at.constData(), MNT_DETACH); }
  } unmount{at};
  const TLinuxVolumeSystem system;
  const auto before = system.StatFs(QString::fromLatin1(at));
  ASSERT_TRUE(before.has_value());
  EXPECT_EQ(before->inodesTotal, 3u);
  EXPECT_EQ(before->inodesAvailable, 2u);  // the root folder takes one
  EXPECT_GT(RoomForNewFiles(*before), 0u);
  // The two empty files take the two remaining inodes but leave most of the 1 MiB free, so free
  // files and free bytes come apart.
  for (const char* name : {"/a", "/b"}) {
    const int fd = ::open((at + name).constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << name;
    ::close(fd);
  }
  const auto full = system.StatFs(QString::fromLatin1(at));
  ASSERT_TRUE(full.has_value());
  EXPECT_EQ(full->inodesAvailable, 0u);
  EXPECT_GT(full->bytesAvailable, 0u);
  // Bytes are still available at this point, so the 0 can only come from the inode count.
  EXPECT_EQ(RoomForNewFiles(*full), 0u);
}

}  // namespace
