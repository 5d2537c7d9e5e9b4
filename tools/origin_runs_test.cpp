// Restore and verify runs that go back to the origin of a backup made from a volume
// found by its label or from a network share: the folder named after the label, or the
// share's folders, go with where that volume or share is mounted now.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "platform/testing/fake_volume_system.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/scratch_dir.h"
#include "tools/restore_run.h"
#include "tools/verify_run.h"

namespace {

// Each test starts with a backup "bk" whose root holds the label folder STICK with two files, an
// empty folder "mnt" to mount something at, and a job that restores to the origin. No volume or
// share is known yet: a test declares those it needs before it calls Run.
class RestoreRun : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    Write("bk/STICK/docs/a.txt", "a");
    Write("bk/STICK/docs/sub/b.txt", "b");
    QDir().mkpath(Path("mnt"));
    Write("r.rsj", "[Restore]\nSource=" + Path("bk") +
                       "\nOrigin=1\nLogFile=3\nLogName=" + Path("log.txt") + "\n");
  }
  QString Path(const QString& rel) const { return m_dir.Path(rel); }
  void Write(const QString& rel, const QString& text) {
    // ASSERT_TRUE returns without a value, so a helper that uses it has to be void.
    ASSERT_TRUE(m_dir.Write(rel, text.toUtf8()));
  }
  TRestoreServices Services() {
    TRestoreServices services;
    services.ui = &m_ui;
    services.volumes = &m_volumes;
    services.inhibit = [](bool) { return -1; };
    services.releaseInhibit = [](int) {};
    return services;
  }
  TBuResult Run() {
    // The run is kept after it ends so that tests can read its exit code and status text; another
    // Run replaces it.
    m_run = std::make_unique<TRestoreRun>(Services());
    return m_run->StartRestore(Path("r.rsj"), 0, 0, TInteraction::iaQuiet);
  }

  // The order counts: members are destroyed in reverse, so m_run goes before the ui and the
  // volumes its services point to.
  TScratchDir m_dir;
  TQuietRunUi m_ui;
  TFakeVolumeSystem m_volumes;
  std::unique_ptr<TRestoreRun> m_run;
};

// The label folder drops out of the path: bk/STICK/docs/sub/b.txt comes back as
// mnt/docs/sub/b.txt.
TEST_F(RestoreRun, AVolumeFolderGoesBackToWhereTheVolumeIsMountedNow) {
  m_volumes.Label("STICK", "sdz1").Mount(Path("mnt"), "ext4", "/dev/sdz1");
  Run();
  EXPECT_EQ(m_run->ExitCode(), 0) << m_run->StatusText.toStdString();
  QFile b(Path("mnt/docs/sub/b.txt"));
  ASSERT_TRUE(b.open(QIODevice::ReadOnly));
  EXPECT_EQ(b.readAll(), "b");
}

TEST_F(RestoreRun, AVolumeThatIsNotMountedStopsTheRunBeforeAnythingIsWritten) {
  m_volumes.Label("STICK", "sdz1");
  EXPECT_EQ(Run(), TBuResult::brError);
  EXPECT_EQ(m_run->ExitCode(), 3);
  EXPECT_TRUE(m_run->StatusText.contains(":STICK:")) << m_run->StatusText.toStdString();
  // Nothing may land in the folder that merely could be the mount point, nor in the root, as it
  // would if STICK were taken for the drive folder.
  EXPECT_FALSE(QFileInfo::exists(Path("mnt/docs")));
  EXPECT_FALSE(QFileInfo::exists("/docs/a.txt"));
}

// A backup of "//nas/docs/..." keeps it in the folders "nas/docs".
TEST_F(RestoreRun, ShareFoldersGoBackToWhereTheShareIsMountedNow) {
  // The folders are "NAS/Docs" and the mounted share is "//nas/docs", so this also needs names to
  // match without regard to case.
  Write("bk/NAS/Docs/x/c.txt", "c");
  m_volumes.Mount(Path("mnt"), "cifs", "//nas/docs");
  struct TCase {
    const char* source;  // below the scratch folder
    const char* restored;
  } const cases[] = {
      {"bk", "mnt/x/c.txt"},             // the backup's root: its share folders
      {"bk/NAS/Docs/x", "mnt/x/c.txt"},  // a folder inside the share's
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.source);
    // Both cases restore the same file; a copy left by the first would let the second pass without
    // restoring anything.
    QFile::remove(Path(c.restored));
    Write("r.rsj", "[Restore]\nSource=" + Path(c.source) +
                       "\nOrigin=1\nLogFile=3\nLogName=" + Path("log.txt") + "\n");
    Run();
    EXPECT_EQ(m_run->ExitCode(), 0) << m_run->StatusText.toStdString();
    QFile restored(Path(c.restored));
    ASSERT_TRUE(restored.open(QIODevice::ReadOnly));
    EXPECT_EQ(restored.readAll(), "c");
  }
}

TEST_F(RestoreRun, AShareThatIsNotMountedStopsTheRunBeforeAnythingIsWritten) {
  Write("bk/nas/docs/x/c.txt", "c");
  // STICK is mounted and could be restored by itself. The checks at the end show that one
  // unmounted share holds its files back as well.
  m_volumes.TableShare("//nas/docs").Label("STICK", "sdz1").Mount(Path("mnt"), "ext4", "/dev/sdz1");
  EXPECT_EQ(Run(), TBuResult::brError);
  EXPECT_EQ(m_run->ExitCode(), 3);
  EXPECT_TRUE(m_run->StatusText.contains("\"//nas/docs\"")) << m_run->StatusText.toStdString();
  EXPECT_FALSE(QFileInfo::exists(Path("mnt/docs")));
  EXPECT_FALSE(QFileInfo::exists(Path("mnt/x")));
}

TEST_F(RestoreRun, TheQuietCancelFlagEndsTheRunAsCancelled) {
  m_volumes.Label("STICK", "sdz1").Mount(Path("mnt"), "ext4", "/dev/sdz1");
  // The flag is set before the run starts. Run answers brError just as for an unmounted volume, so
  // the exit code, 5 instead of 3, and the status text tell the two apart.
  m_ui.CancelFlag().store(true);
  EXPECT_EQ(Run(), TBuResult::brError);
  EXPECT_EQ(m_run->ExitCode(), 5);
  EXPECT_EQ(m_run->StatusText, "Canceled by user");
  EXPECT_FALSE(QFileInfo::exists(Path("mnt/docs/sub/b.txt")));
}

// The same backup verified against a changed copy of its origin.
class VerifyRun : public RestoreRun {
 protected:
  void SetUp() override {
    // The base goes first: it checks the scratch folder and writes the backup that the files below
    // are compared with.
    RestoreRun::SetUp();
    Write("mnt/docs/a.txt", "a");
    Write("mnt/docs/sub/b.txt", "changed");
    Write("v.vfj", "[Verify]\nSource=" + Path("bk") +
                       "\nOrigin=1\nLogFile=3\nLogName=" + Path("log.txt") + "\n");
  }
  QString Log() const {
    QFile f(Path("log.txt"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }
  // Hides the Run of RestoreRun, so the tests of this class start the verify job and read
  // m_verify, while m_run stays empty.
  void Run() {
    m_verify = std::make_unique<TVerifyRun>(Services());
    StartVerifyJob(*m_verify, Path("v.vfj"), 0, 0, 0, TInteraction::iaQuiet);
  }
  std::unique_ptr<TVerifyRun> m_verify;
};

TEST_F(VerifyRun, AVolumeFolderIsComparedWithWhereTheVolumeIsMountedNow) {
  m_volumes.Label("STICK", "sdz1").Mount(Path("mnt"), "ext4", "/dev/sdz1");
  Run();
  EXPECT_EQ(m_verify->ExitCode(), 4) << m_verify->StatusText.toStdString();
  // Both files count as verified, and the changed b.txt also counts as the one error.
  EXPECT_EQ(m_verify->Counters.Verified, 2);
  EXPECT_EQ(m_verify->Counters.Errors, 1);
  EXPECT_EQ(m_verify->Counters.NotFound, 0);
  EXPECT_TRUE(Log().contains(Path("mnt"))) << Log().toStdString();
}

TEST_F(VerifyRun, AVolumeThatIsNotMountedIsAMissingReference) {
  m_volumes.Label("STICK", "sdz1");
  Run();
  EXPECT_EQ(m_verify->ExitCode(), 4) << m_verify->StatusText.toStdString();
  // No file is compared; the missing folder itself makes the single error.
  EXPECT_EQ(m_verify->Counters.Verified, 0);
  EXPECT_EQ(m_verify->Counters.Errors, 1);
  EXPECT_TRUE(Log().contains("Directory \":STICK:\" not found!")) << Log().toStdString();
}

TEST_F(VerifyRun, AShareThatIsNotMountedIsAMissingReference) {
  Write("bk/nas/docs/a.txt", "a");
  // STICK is no known label here, so the share is the only name that can be reported as missing.
  m_volumes.TableShare("//nas/docs");
  Run();
  EXPECT_EQ(m_verify->ExitCode(), 4) << m_verify->StatusText.toStdString();
  EXPECT_TRUE(Log().contains("Directory \"//nas/docs\" not found!")) << Log().toStdString();
}

TEST_F(VerifyRun, AFolderNamedAfterNoKnownVolumePairsWithNothing) {
  Run();
  // With no origin at all the run ends with 3, while a known but unmounted origin above ends with
  // 4.
  EXPECT_EQ(m_verify->ExitCode(), 3) << m_verify->StatusText.toStdString();
}

}  // namespace
