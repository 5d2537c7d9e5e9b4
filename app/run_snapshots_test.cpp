// The run with real snapshots on a btrfs image: a file changed after the snapshot was
// taken reaches the backup as it was.
#include "app/run_snapshots.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "backup/testing/run_fixture.h"
#include "platform/testing/btrfs_image.h"
#include "platform/testing/scoped_env.h"

namespace {

// Adds a mounted btrfs image to the run fixture. Without one the test is skipped, not failed,
// since mounting depends on the machine.
class RunSnapshotsTest : public RunFixture {
 protected:
  void SetUp() override {
    RunFixture::SetUp();
    // The base SetUp comes first because the image is placed under m_logDir.
    m_volume = std::make_unique<TBtrfsImage>(m_logDir.path());
    if (!m_volume->Mounted()) GTEST_SKIP() << m_volume->Reason().toStdString();
  }
  // As a member of the derived class it is destroyed before the base's m_logDir, whose path it was
  // given.
  std::unique_ptr<TBtrfsImage> m_volume;
};

TEST_F(RunSnapshotsTest, AFileChangedAfterTheSnapshotIsBackedUpAsItWas) {
  const QString src = m_volume->Root() + "/data";
  const QString dest = m_logDir.path() + "/dest";
  ASSERT_TRUE(QDir().mkpath(src));
  ASSERT_TRUE(QDir().mkpath(m_logDir.path() + "/runtime"));
  // The XDG rules ask for a runtime folder that its owner alone can access.
  QFile::setPermissions(m_logDir.path() + "/runtime",
                        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  TScopedEnv runtime("XDG_RUNTIME_DIR", (m_logDir.path() + "/runtime").toUtf8());
  // A failing ASSERT_TRUE leaves just this lambda, not the test. The file is closed, and so
  // flushed, when f goes out of scope.
  const auto write = [](const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
  };
  write(src + "/a.txt", "as it was");
  // One arg call fills all three places at once, so a percent sign in a path is not replaced
  // again.
  write(m_logDir.path() + "/task.buj",
        QStringLiteral(
            "[Global]\r\nLogFile=3\r\nLogName=%1\r\nDestination=%2\r\nDestMode=2\r\n"
            "Compress=0\r\nUseVss=1\r\nDirCount=1\r\n[Dir000]\r\nEnabled=1\r\nBackupMode=1\r\n"
            "Source=%3\r\n")
            .arg(m_logDir.path() + "/task.log", dest, src)
            .toUtf8());
  m_state.SettingsFolder = m_logDir.path() + "/";
  TRunSnapshots snapshots;
  QString taken;
  TRunServices services;
  services.state = &m_state;
  services.ui = &ui;
  services.logHost = &m_logHost;
  services.snapshots = &snapshots;
  // Changes the source between snapshot and copy, with text of another length.
  services.snapshotTaken = [&](const QString& path) {
    taken = path;
    write(src + "/a.txt", "changed after the snapshot, and longer");
    write(src + "/new.txt", "made after the snapshot");
  };
  TBackupRun run(std::move(services));
  run.DoBackupJob(0, TInteraction::iaQuiet, TThreadPriority::tpNormal,
                  m_logDir.path() + "/task.buj");
  QFile log(m_logDir.path() + "/task.log");
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  const QByteArray text = log.readAll();
  // Proves that the callback ran. Otherwise a.txt would be unchanged and the content check would
  // pass without a snapshot.
  ASSERT_FALSE(taken.isEmpty()) << text.toStdString();
  QFile copy(dest + "/a.txt");
  ASSERT_TRUE(copy.open(QIODevice::ReadOnly)) << text.toStdString();
  EXPECT_EQ(copy.readAll(), "as it was");
  EXPECT_FALSE(QFile::exists(dest + "/new.txt"));  // not in the snapshot
  EXPECT_TRUE(QFile::exists(dest + "/VssBackupDoc.xml"));
  // The snapshot must be gone when DoBackupJob returns, while run and snapshots still exist.
  EXPECT_FALSE(QFileInfo::exists(taken));
}

}  // namespace
