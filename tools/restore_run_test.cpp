/*
 * Runs a quiet restore to the origin over a scratch folder and judges it by exit code, status text
 * and the files left on disk. The fixture writes the backup and its task file before each test; a
 * test then sets up the volumes or the cancel flag and calls Run last, because Run carries the
 * restore through to its end.
 */
#include "tools/restore_run.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "platform/testing/fake_volume_system.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/scratch_dir.h"

namespace {

// Runs on a backup with a folder named after the volume label STICK.
class RestoreRun : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    Write("bk/STICK/docs/a.txt", "a");
    Write("bk/STICK/docs/sub/b.txt", "b");
    QDir().mkpath(Path("mnt"));
    Write("r.rsj", "[Restore]\nSource=" + Path("bk") + "\nOrigin=1\nLogFile=3\nLogName=" + Path("log.txt") + "\n");
  }
  QString Path(const QString& rel) const { return m_dir.path() + "/" + rel; }
  void Write(const QString& rel, const QString& text) {
    QDir().mkpath(QFileInfo(Path(rel)).absolutePath());
    QFile f(Path(rel));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
  }
  TBuResult Run() {
    TRestoreServices services;
    services.ui = &m_ui;
    services.volumes = &m_volumes;
    services.inhibit = [](bool) { return -1; };
    services.releaseInhibit = [](int) {};
    m_run = std::make_unique<TRestoreRun>(services);
    return m_run->StartRestore(Path("r.rsj"), 0, 0, TInteraction::iaQuiet);
  }

  // m_run comes last so that it is destroyed first: the run was given the addresses of m_ui and
  // m_volumes.
  TScratchDir m_dir;
  TQuietRunUi m_ui;
  TFakeVolumeSystem m_volumes;
  std::unique_ptr<TRestoreRun> m_run;
};

TEST_F(RestoreRun, AVolumeFolderGoesBackToWhereTheVolumeIsMountedNow) {
  m_volumes.Label("STICK", "sdz1").Mount(Path("mnt"), "ext4", "/dev/sdz1");
  Run();
  EXPECT_EQ(m_run->ExitCode(), 0) << m_run->StatusText.toStdString();
  // The label folder itself is dropped: bk/STICK/docs/sub/b.txt comes back as mnt/docs/sub/b.txt.
  QFile b(Path("mnt/docs/sub/b.txt"));
  ASSERT_TRUE(b.open(QIODevice::ReadOnly));
  EXPECT_EQ(b.readAll(), "b");
}

TEST_F(RestoreRun, AVolumeThatIsNotMountedStopsTheRunBeforeAnythingIsWritten) {
  m_volumes.Label("STICK", "sdz1");
  EXPECT_EQ(Run(), TBuResult::brError);
  EXPECT_EQ(m_run->ExitCode(), 3);
  EXPECT_TRUE(m_run->StatusText.contains(":STICK:")) << m_run->StatusText.toStdString();
  EXPECT_FALSE(QFileInfo::exists(Path("mnt/docs")));
  // A label folder taken for the root would put its files here.
  EXPECT_FALSE(QFileInfo::exists("/docs/a.txt"));
}

TEST_F(RestoreRun, TheQuietCancelFlagEndsTheRunAsCancelled) {
  // The volume is mounted, so that the cancel flag and not a missing target ends this run.
  m_volumes.Label("STICK", "sdz1").Mount(Path("mnt"), "ext4", "/dev/sdz1");
  m_ui.RequestCancel();
  EXPECT_EQ(Run(), TBuResult::brError);
  EXPECT_EQ(m_run->ExitCode(), 5);
  EXPECT_EQ(m_run->StatusText, "Canceled by user");
  EXPECT_FALSE(QFileInfo::exists(Path("mnt/docs/sub/b.txt")));
}

}  // namespace
