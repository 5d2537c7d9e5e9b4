#include "platform/volume_snapshot.h"

#include <gtest/gtest.h>

#include "platform/testing/fake_volume_system.h"

namespace {

QStringList Points(const QList<TMountEntry>& mounts) {
  QStringList points;
  for (const TMountEntry& m : mounts) points << m.mountPoint;
  return points;
}

}  // namespace

// What the system shows at the first question stays the answer, however the system
// changes after; the figures of a file system are asked each time.
TEST(VolumeSnapshotTest, TablesAreReadOnceAndFiguresAlways) {
  TFakeVolumeSystem system;
  system.Mount("/", "ext4", "/dev/sda1", TFsStats{0xEF53, 10, 100, 1, 255})
      .Table("/home")
      .TableShare("//server/share")
      .Label("Stick", "sdb1")
      .Flags("sdb", {.removable = true});
  const TVolumeSnapshot snapshot(system);
  const auto firstView = [&snapshot] {
    EXPECT_EQ(Points(snapshot.Mounts()), QStringList{"/"});
    EXPECT_EQ(snapshot.TableMountPoints(), QStringList{"/home"});
    EXPECT_EQ(snapshot.TableShares(), QStringList{"//server/share"});
    EXPECT_EQ(snapshot.Labels().size(), 1);
    EXPECT_TRUE(snapshot.DeviceFlags("sdb").removable);
    EXPECT_FALSE(snapshot.DeviceFlags("sdc").usb);
  };
  firstView();

  system.Mount("/media/stick", "vfat", "/dev/sdb1", TFsStats{0x4d44, 5, 50, 2, 255})
      .Table("/srv")
      .TableShare("//server/other")
      .Label("Other", "sdc1")
      .Flags("sdb", {})
      .Flags("sdc", {.usb = true});
  firstView();
  EXPECT_EQ(snapshot.StatFs("/media/stick/a")->magic, 0x4d44u);

  // A new snapshot sees the system as it is now.
  const TVolumeSnapshot later(system);
  EXPECT_EQ(Points(later.Mounts()), (QStringList{"/", "/media/stick"}));
  EXPECT_TRUE(later.DeviceFlags("sdc").usb);
  EXPECT_FALSE(later.DeviceFlags("sdb").removable);
}
