// Where the folders of a backup on a server came from: the drive folder and the folders
// named after a volume label, by the same rules as a local backup's, except that no
// local mount point holds the backup itself.
#include "tools/origin_folders.h"

#include <gtest/gtest.h>

#include "platform/testing/fake_volume_system.h"
#include "platform/testing/qt_printers.h"

namespace {

class ServerOrigins : public testing::Test {
 protected:
  void SetUp() override {
    m_volumes.Label("STICK", "sdz1").Mount("/media/s", "ext4", "/dev/sdz1");
    m_volumes.Label("OTHER", "sdy1");
    // Mounted where a server path could name it too: a local backup there would lie on
    // this medium, one on a server does not.
    m_volumes.Label("bk", "sdx1").Mount("/srv/bk", "ext4", "/dev/sdx1");
  }
  TFakeVolumeSystem m_volumes;
};

TEST_F(ServerOrigins, APathGoesBackThroughItsDriveOrVolumeFolder) {
  const TOriginFolders origins("Drv?", m_volumes);
  const struct {
    QString base, origin, unmounted;
  } cases[] = {
      {"/backup/Drv/home/u/docs/", "/home/u/docs", ""},
      {"/backup/Drv/", "/", ""},
      {"/Drv/x/Drv/y/", "/x/Drv/y", ""},  // the first drive folder counts
      {"/backup/DrvC/home/", "", ""},     // the drive folder is a whole name
      {"/backup/drv/home/", "", ""},      // with its case
      {"/backup/STICK/docs/", "/media/s/docs", ""},
      {"/backup/stick/", "/media/s/", ""},   // labels go without case
      {"/backup/OTHER/docs/", "", "OTHER"},  // not mounted now
      {"/srv/bk/", "/srv/bk/", ""},          // no own medium on a server
      {"/backup/", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.base.toStdString());
    TBackupOrigin origin;
    QString unmounted;
    EXPECT_EQ(origins.OfServerPath(c.base, origin, unmounted), !c.origin.isEmpty());
    EXPECT_EQ(origin.Origin, c.origin);
    EXPECT_EQ(unmounted, c.unmounted);
  }
  // The same folder on the local disk lies on the medium it names.
  TBackupOrigin origin;
  QString unmounted;
  EXPECT_FALSE(origins.OfPath("/srv/bk/", origin, unmounted));
}

TEST_F(ServerOrigins, AFolderOfTheRootIsADriveOrVolumeFolderOrNothing) {
  const TOriginFolders origins("Drv?", m_volumes);
  using F = TOriginFolders::TFound;
  const struct {
    QString name;
    F found;
    QString origin;
  } cases[] = {
      {"Drv", F::fYes, "/"},        {"STICK", F::fYes, "/media/s/"},
      {"OTHER", F::fUnmounted, ""}, {"docs", F::fNo, ""},
      {"Drv?", F::fNo, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    TBackupOrigin origin;
    EXPECT_EQ(origins.OfServerFolder(c.name, origin), c.found);
    EXPECT_EQ(origin.Origin, c.origin);
  }
}

}  // namespace
