/*
 * Runs the provider on a real btrfs file system inside a mounted image and skips the tests where
 * none can be mounted. The fixture creates a subvolume "home" with one file, and the tests check
 * how volumes are named, that a snapshot keeps the old contents, and that a second provider
 * respects the first one's lock.
 */
#include "winsched/btrfs_snapshot_provider.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "platform/testing/btrfs_image.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/scratch_dir.h"

namespace {

class BtrfsProviderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_volume = std::make_unique<TBtrfsImage>(m_dir.path());
    if (!m_volume->Mounted()) GTEST_SKIP() << m_volume->Reason().toStdString();
    root = m_volume->Root();
    // It has to be a subvolume and not a plain folder, or its files would belong to the volume of
    // the root.
    ASSERT_TRUE(RunTool("btrfs", {"subvolume", "create", root + "/home"}).ok());
    ASSERT_TRUE(QDir().mkpath(root + "/home/user/docs"));
    QFile f(root + "/home/user/docs/a.txt");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("as it was");
  }
  // The volume has to be named by the same provider p, as each one knows only the volumes it has
  // named itself. The set id doubles as the snapshot id.
  QString Make(TBtrfsSnapshotProvider& p, const QString& volume, const QString& set) {
    TSnapshotProps props;
    EXPECT_EQ(p.AddVolume(volume, {}), kHrOk);
    EXPECT_EQ(p.CreateSnapshot(volume, set, set, props), kHrOk);
    return props.DeviceObject;
  }

  // The image is declared after its folder, so it is destroyed before the folder goes.
  TScratchDir m_dir;
  std::unique_ptr<TBtrfsImage> m_volume;
  QString root;
};

TEST_F(BtrfsProviderTest, TheVolumeOfAPathIsItsSubvolume) {
  TBtrfsSnapshotProvider p;
  const QString inner = p.VolumeNameOfPath(root + "/home/user/docs/a.txt");
  const QString outer = p.VolumeNameOfPath(root + "/elsewhere");
  EXPECT_TRUE(inner.startsWith("btrfs:")) << inner.toStdString();
  // Btrfs numbers the subvolumes that users create from 256 on, while 5 is the fixed id of the top
  // level.
  EXPECT_TRUE(inner.endsWith(":256")) << inner.toStdString();
  EXPECT_TRUE(outer.endsWith(":5")) << outer.toStdString();
  EXPECT_EQ(inner.section(u':', 1, 1), outer.section(u':', 1, 1));  // one file system
  // Nothing is mounted at "home" itself, so the subvolume's own top is the expected answer.
  EXPECT_EQ(p.ShortestMountPath(inner), root + "/home");
  EXPECT_EQ(p.ShortestMountPath(outer), root);
}

TEST_F(BtrfsProviderTest, ASnapshotIsReadOnlyAndFrozenAndGoesWithTheProvider) {
  QString folder;
  {
    // The inner block ends the provider's life, so that the check after it sees what the
    // destructor did.
    TBtrfsSnapshotProvider p;
    const QString volume = p.VolumeNameOfPath(root + "/home/user");
    folder = Make(p, volume, "{00000000-0000-0000-0000-0000000000aa}");
    EXPECT_EQ(folder, root + "/home/.korvane-snapshot-{00000000-0000-0000-0000-0000000000aa}");
    QFile live(root + "/home/user/docs/a.txt");
    // The live file is overwritten after the snapshot was made; the frozen copy must still hold
    // the old text.
    ASSERT_TRUE(live.open(QIODevice::WriteOnly | QIODevice::Truncate));
    live.write("changed");
    live.close();
    QFile frozen(folder + "/user/docs/a.txt");
    ASSERT_TRUE(frozen.open(QIODevice::ReadOnly));
    EXPECT_EQ(frozen.readAll(), "as it was");
    EXPECT_FALSE(QFile(folder + "/new.txt").open(QIODevice::WriteOnly));
    std::vector<TSnapshotProps> listed;
    EXPECT_EQ(p.Query(listed), kHrOk);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].DeviceObject, folder);
  }
  EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST_F(BtrfsProviderTest, AHeldSnapshotIsNoLeftoverForAnotherRun) {
  TBtrfsSnapshotProvider first;
  const QString held =
      Make(first, first.VolumeNameOfPath(root + "/home"), "{00000000-0000-0000-0000-0000000000bb}");
  // The second provider stands for another run, so the lock has to work between two providers of
  // one process too.
  TBtrfsSnapshotProvider second;
  const QString volume = second.VolumeNameOfPath(root + "/home");
  QStringList log;
  EXPECT_EQ(second.AddVolume(volume, [&](const QString& s) { log << s; }), kHrOk);
  EXPECT_TRUE(QFileInfo::exists(held));
  EXPECT_TRUE(log.isEmpty());
  // Nor may the other delete it through maintenance while it is held.
  EXPECT_LT(second.DeleteSnapshot("{00000000-0000-0000-0000-0000000000bb}"), 0);
  EXPECT_TRUE(QFileInfo::exists(held));
  EXPECT_EQ(second.DeleteSnapshot("{not-a-snapshot}"), kHrObjectNotFound);
}

}  // namespace
