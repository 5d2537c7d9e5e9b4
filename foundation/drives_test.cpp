/*
 * Checks the questions asked about drives (kind, path type, label, free space, volume details)
 * against an invented mount table, so that the answers do not depend on the computer. Most tests
 * take a fresh table from Machine() and may extend their own copy. One builds its machine from
 * fixture files and reads it through TLinuxVolumeSystem, and the last asks the running system.
 * Expected values come from the mounts, labels and flags set up in code, so a change to Machine()
 * reaches several tests at once.
 */
#include "foundation/drives.h"

#include <gtest/gtest.h>

#include <QDir>

#include "platform/testing/fake_volume_system.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/volume_fixture.h"

namespace {

constexpr std::uint64_t kExt4Magic = 0xEF53;

// Labels and flags belong to a device name without its folder: "sdb1" is the stick mounted from
// /dev/sdb1. The order of the calls matters for the twins: TWIN2 is mounted first but labelled
// last. CARD is mounted without statistics, which stands for a reader with no card in it, and sdz1
// has a label but no mount.
TFakeVolumeSystem Machine() {
  TFakeVolumeSystem v;
  // The numbers come back in SpaceAndVolumeInformation: 5000 bytes free, 9000 in total, the file
  // system id, and 255 as information item 3.
  v.Mount("/", "ext4", "/dev/nvme0n1p2",
          TFsStats{kExt4Magic, 5000, 9000, 0x00AB00CD000000FFull, 255})
      .Mount("/proc", "proc", "proc")
      .Mount("/tmp", "tmpfs", "tmpfs")
      .Mount("/media/me/STICK", "vfat", "/dev/sdb1")
      .Mount("/media/me/CARD", "exfat", "/dev/sdc1", std::nullopt)
      .Mount("/media/me/DVD", "iso9660", "/dev/sr0")
      .Mount("/mnt/nas", "nfs4", "nas:/export")
      .Mount("/mnt/share", "cifs", "//server/share")
      .Mount("/mnt/ssh", "fuse.sshfs", "me@host:/home/me")
      .Mount("/mnt/ntfs", "fuseblk", "/dev/sdd1")
      .Mount("/media/me/TWIN2", "ext4", "/dev/sde1")
      .Mount("/media/me/TWIN1", "ext4", "/dev/sdf1")
      .Label("STICK ", "sdb1")
      .Label("CARD", "sdc1")
      .Label("twin", "sdf1")
      .Label("Twin", "sde1")
      .Label("UNPLUGGED", "sdz1")
      .Flags("sdb1", {false, true, false})
      .Flags("sdc1", {true, false, false})
      .Flags("sr0", {true, false, true});
  return v;
}

TEST(Drives, KindsOfPaths) {
  const TFakeVolumeSystem v = Machine();
  struct TCase {
    const char* path;
    TDriveKind drive;
    TPathType type;
  };
  // /home/me/docs has no mount of its own and takes its answer from "/". The //server/share form
  // counts as remote although nothing is mounted at that path, and a path that does not start at
  // the root has no drive at all.
  const TCase cases[] = {
      {"/home/me/docs", TDriveKind::dkFixed, TPathType::ptLocal},
      {"/tmp/x", TDriveKind::dkRamDisk, TPathType::ptLocal},
      {"/proc/1", TDriveKind::dkOther, TPathType::ptNotAvailable},
      {"/media/me/STICK/backup", TDriveKind::dkRemovable, TPathType::ptRemovable},  // USB
      // Not below the stick: a medium of its own that is not there.
      {"/media/me/STICKY", TDriveKind::dkNoRoot, TPathType::ptNotAvailable},
      {"/media/me/CARD/x", TDriveKind::dkNoRoot, TPathType::ptNotAvailable},
      {"/media/me/DVD", TDriveKind::dkCdRom, TPathType::ptRemovable},
      {"/mnt/nas/a", TDriveKind::dkRemote, TPathType::ptNetwork},
      {"/mnt/share/a", TDriveKind::dkRemote, TPathType::ptNetwork},
      {"/mnt/ssh", TDriveKind::dkRemote, TPathType::ptNetwork},
      {"/mnt/ntfs/a", TDriveKind::dkFixed, TPathType::ptLocal},  // FUSE on a local disk
      {"//server/share/dir", TDriveKind::dkRemote, TPathType::ptNetwork},
      {"relative/dir", TDriveKind::dkNoRoot, TPathType::ptNoDrive},
      {"", TDriveKind::dkNoRoot, TPathType::ptNoDrive},
  };
  for (const auto& c : cases) {
    const QString path = QString::fromUtf8(c.path);
    EXPECT_EQ(GetDriveKind(path, v), c.drive) << c.path;
    EXPECT_EQ(GetPathType(path, v), c.type) << c.path;
  }
  // A removable medium is local but not fixed, while a RAM disk passes as fixed even though its
  // kind is dkRamDisk.
  EXPECT_TRUE(IsLocalPath("/media/me/STICK", v));
  EXPECT_FALSE(IsFixedPath("/media/me/STICK", v));
  EXPECT_TRUE(IsFixedPath("/tmp", v));
  EXPECT_TRUE(IsUsbDrive("/media/me/STICK/a", v));
  EXPECT_FALSE(IsUsbDrive("/home", v));
}

TEST(Drives, PathsOfMountsThatAreNotThereAreNotAvailable) {
  TFakeVolumeSystem v = Machine();
  // Table() lists a mount point without mounting anything there. /mnt/nas is listed here and
  // already mounted by Machine(), so it must not count as absent.
  v.Mount("/media/OLD", "vfat", "/dev/sdg1").Table("/mnt/backup").Table("/mnt/nas");
  struct TCase {
    const char* path;
    bool absent;
  };
  // The two GONE folders are in no list: their place below /media/me or /run/media/me is enough to
  // make them absent media.
  const TCase cases[] = {
      {"/mnt/backup", true},
      {"/mnt/backup/daily/x", true},
      {"/mnt/backupx", false},  // a folder beside the listed point
      {"/mnt/nas/a", false},    // listed and mounted
      {"/media/me/STICK/b", false},
      {"/media/me/GONE/b", true},
      {"/run/media/me/GONE", true},
      {"/media/me", false},     // the user's folder itself holds no medium
      {"/media/OLD/x", false},  // a medium mounted straight below /media
      {"/home/me/backup", false},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(AwaitsAbsentMount(c.path, v), c.absent) << c.path;
    // Both functions must agree on these paths. The type alone does not prove an absent mount,
    // since /proc/1 is ptNotAvailable with proc mounted.
    EXPECT_EQ(GetPathType(c.path, v) == TPathType::ptNotAvailable, c.absent) << c.path;
  }
}

TEST(Drives, MountTableWithoutRootLeavesPathsUnavailable) {
  TFakeVolumeSystem empty;
  // An absolute path that no mount covers is unavailable, unlike a relative one, which gives
  // ptNoDrive.
  EXPECT_EQ(GetPathType("/home", empty), TPathType::ptNotAvailable);
  EXPECT_FALSE(VolumeAvailable("/home", empty));
  EXPECT_EQ(GetFreeDiskSpace("/home", empty), 0u);
}

TEST(Drives, LabelsAndSearchByLabel) {
  const TFakeVolumeSystem v = Machine();
  QString label;
  EXPECT_TRUE(GetVolumeLabel("/media/me/STICK/dir", label, v));
  EXPECT_EQ(label, "STICK");
  // label still holds "STICK" here, so the empty result shows that the call overwrites it. A
  // volume without a label is a success, not a failure.
  EXPECT_TRUE(GetVolumeLabel("/home", label, v));
  EXPECT_EQ(label, "");
  EXPECT_FALSE(GetVolumeLabel("/media/me/CARD", label, v));  // card reader without card
  EXPECT_EQ(label, "not available");
  EXPECT_EQ(GetVolumeName("/media/me/STICK", v), "STICK");

  // The label was stored as "STICK " with a blank at its end, so the match ignores both that blank
  // and the case. The result is the mount point with a slash added.
  EXPECT_EQ(FindDriveByLabel("stick", v), "/media/me/STICK/");
  // Going by the order of the labels would give TWIN1, because sdf1 is labelled first.
  EXPECT_EQ(FindDriveByLabel("TWIN", v), "/media/me/TWIN2/");  // first in the mount table
  EXPECT_EQ(FindDriveByLabel("UNPLUGGED", v), "");
  EXPECT_EQ(FindDriveByLabel("none", v), "");
  // An empty label must not match the volumes that have none, such as "/".
  EXPECT_EQ(FindDriveByLabel("", v), "");
}

TEST(Drives, SpaceAndVolumeInformation) {
  const TFakeVolumeSystem v = Machine();
  EXPECT_EQ(GetFreeDiskSpace("/home/me", v), 5000u);
  EXPECT_EQ(GetTotalDiskSpace("/home/me", v), 9000u);
  EXPECT_EQ(GetFreeDiskSpace("/media/me/CARD", v), 0u);
  EXPECT_EQ(GetTotalDiskSpace("relative", v), 0u);

  // The id's words 00AB00CD and 000000FF combine by exclusive or to 00AB0032, written as two
  // groups of four digits.
  EXPECT_EQ(GetVolumeInfoText("/home", 1, v), "00AB-0032");  // both words of the fs id
  EXPECT_EQ(GetVolumeInfoText("/home", 2, v), "ext4");
  EXPECT_EQ(GetFileSystemName("/mnt/ssh/x", v), "fuse.sshfs");
  EXPECT_EQ(GetVolumeInfoText("/home", 3, v), "255");
  EXPECT_EQ(GetVolumeInfoText("/home", 4, v), "");
  // Without statistics even the file system name stays empty, although the mount table says exfat.
  EXPECT_EQ(GetVolumeInfoText("/media/me/CARD", 2, v), "");

  EXPECT_EQ(GetVolumeGuidPath("/media/me/STICK/", v), "/dev/sdb1");
  EXPECT_EQ(GetVolumeGuidPath("/", v), "/dev/nvme0n1p2");
  // Only a mount point itself has a device here; a folder inside a volume does not fall back to
  // the device of "/".
  EXPECT_EQ(GetVolumeGuidPath("/media/me", v), "");
  EXPECT_EQ(GetVolumeGuidPath("", v), "");
}

TEST(Drives, FixtureMachineThroughTheRealReader) {
  TVolumeFixture fixture;
  ASSERT_TRUE(fixture.IsValid());
  const QString stick = fixture.Path("media/BACKUP DISK");
  const QString card = fixture.Path("media/CARD");
  fixture.AddMount("/", "ext4", "/dev/sda2");
  fixture.AddMount(stick, "vfat", "/dev/sdb1");
  fixture.AddMount(card, "vfat", "/dev/sdc1");
  QDir(card).removeRecursively();  // the card was pulled: its mount point is gone
  // The label reaches the reader with its blank written as \x20 and must come back decoded, as the
  // search and the label check below expect.
  fixture.AddLabel("BACKUP\\x20DISK", "sdb1");
  fixture.AddLabel("CARD", "sdc1");
  // sdb is passed false as its last argument but lies below usb1, and must still be reported as
  // removable and USB.
  fixture.AddDevice("devices/pci0000:00/usb1/1-1/host6/block/sdb", "sdb1", false);
  fixture.AddDevice("devices/pci0000:00/ata2/host1/block/sdc", "sdc1", true);
  const TLinuxVolumeSystem v = fixture.System();

  EXPECT_EQ(FindDriveByLabel("backup disk", v), stick + u'/');
  EXPECT_EQ(GetDriveKind(stick + "/tasks", v), TDriveKind::dkRemovable);  // USB disk
  EXPECT_TRUE(IsUsbDrive(stick, v));
  QString label;
  EXPECT_TRUE(GetVolumeLabel(stick + "/tasks", label, v));
  EXPECT_EQ(label, "BACKUP DISK");
  EXPECT_GT(GetTotalDiskSpace(stick, v), 0u);
  EXPECT_EQ(GetDriveKind(card, v), TDriveKind::dkNoRoot);
  EXPECT_EQ(GetPathType(card + "/x", v), TPathType::ptNotAvailable);
  // Only the mount of "/" covers this folder, and it is local although no device was added for
  // sda2.
  EXPECT_EQ(GetPathType(fixture.Path("elsewhere"), v), TPathType::ptLocal);
}

// Without a volume system argument the calls use their default, so only results that do not need
// exact sizes are checked.
TEST(Drives, RunningSystemHasAReadableRoot) {
  EXPECT_TRUE(VolumeAvailable("/"));
  EXPECT_GT(GetTotalDiskSpace("/"), 0u);
  EXPECT_EQ(GetPathType("/"), TPathType::ptLocal);
}

}  // namespace
