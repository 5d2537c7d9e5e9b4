/*
 * Follows lock files from creation through a second run and a crash to their removal. Other runs
 * are forked children, since a stale file needs an owner process that ended without releasing it.
 * The held lock and LockFileInstance are program-wide, so the fixture resets both after each test,
 * while its temporary folder still exists.
 */
#include "foundation/lock_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cmath>

#include "foundation/file_time.h"
#include "platform/testing/forked_child.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/test_files.h"

namespace {

class LockFileTest : public ::testing::Test {
 protected:
  void TearDown() override {
    ReleaseLockFile();
    LockFileInstance = 0;
  }
  QString folder() const { return m_dir.path() + QLatin1Char('/'); }
  QString lockPath() const { return folder() + QStringLiteral("Korvane.lock"); }

  QTemporaryDir m_dir;
};

TEST_F(LockFileTest, SecondCreateFailsAndLeavesTheFirstLockIntact) {
  const QString owner = QStringLiteral("/home/ann/Tasks/Täglich.buj");
  ASSERT_TRUE(CreateLockFile(folder(), owner));
  EXPECT_EQ(LockFilePath, lockPath());
  EXPECT_TRUE(LockFileExists(folder()));
  QFile file(lockPath());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // Each UTF-16 code unit takes two bytes, "ä" included. The comparison uses the host's byte
  // order, which is the file's order on a little-endian machine.
  EXPECT_EQ(file.readAll(),
            QByteArray(reinterpret_cast<const char*>(owner.utf16()), owner.size() * 2));

  EXPECT_FALSE(CreateLockFile(folder(), QStringLiteral("second")));
  QString read;
  TDateTime time = 0;
  EXPECT_FALSE(ReadLockFile(folder(), read, time));  // our own live lock stays too
  EXPECT_TRUE(LockFileExists(folder()));

  ReleaseLockFile();
  EXPECT_FALSE(LockFileExists(folder()));
  ReleaseLockFile();  // nothing held: nothing happens
}

TEST_F(LockFileTest, LockOfALiveRunIsKeptAndTheOneOfACrashedRunIsRead) {
  const QString owner = QStringLiteral("/srv/tasks/nightly.buj");
  // The child holds its lock until kill() below, so the checks in between meet a live owner.
  TForkedChild run([&] { return CreateLockFile(folder(), owner); });
  ASSERT_TRUE(run.succeeded());

  EXPECT_FALSE(CreateLockFile(folder(), QStringLiteral("second run")));
  // Filled beforehand, to show that a failed read clears Owner and still sets Time.
  QString read = QStringLiteral("stale");
  TDateTime time = 0;
  EXPECT_FALSE(ReadLockFile(folder(), read, time));
  EXPECT_TRUE(read.isEmpty());
  EXPECT_GT(time, 0);
  EXPECT_TRUE(LockFileExists(folder()));

  run.kill();  // the run crashes: its lock file stays without an owner
  const QByteArray path = QFile::encodeName(lockPath());
  // A fixed time in the past, so that the Time read below can only come from the file and not from
  // the clock.
  const utimbuf written{1700000000, 1700000000};
  ASSERT_EQ(utime(path.constData(), &written), 0);
  ASSERT_TRUE(ReadLockFile(folder(), read, time));
  EXPECT_EQ(read, owner);
  EXPECT_NEAR(time, FileTimeToLocalDateTime(UnixTimeToFileTime(1700000000)), 1e-9);
  EXPECT_FALSE(LockFileExists(folder()));

  EXPECT_FALSE(ReadLockFile(folder(), read, time));  // gone now
  EXPECT_TRUE(CreateLockFile(folder(), QStringLiteral("next run")));
}

TEST_F(LockFileTest, RunsSideBySideHoldLocksOfTheirOwnAndAllLeftOnesAreRead) {
  auto crashed = [this](int instance, const QString& owner) {
    TForkedChild run([&] {
      // Sets the child's copy; the number in the test process stays as it was.
      LockFileInstance = instance;
      return CreateLockFile(folder(), owner);
    });
    // The child ends together with run when this lambda returns, and its file stays behind without
    // an owner.
    EXPECT_TRUE(run.succeeded()) << instance;
  };
  crashed(0, "/t/plain.buj");
  crashed(3, "/t/third.buj");
  LockFileInstance = 2;
  EXPECT_TRUE(CreateLockFile(folder(), QStringLiteral("/t/second.buj")));
  EXPECT_EQ(LockFilePath, folder() + "Korvane-2.lock");
  EXPECT_TRUE(LockFileExists(folder()));
  QStringList owners;
  QString owner;
  TDateTime time = 0;
  while (ReadLockFile(folder(), owner, time)) owners << owner;
  // Each successful call removed the file it read, which ends the loop. Korvane-2.lock was passed
  // over because this process holds it, and the search went on to Korvane-3.lock.
  EXPECT_EQ(owners, QStringList({"/t/plain.buj", "/t/third.buj"}));
  EXPECT_TRUE(LockFileExists(folder()));  // the live one of this run stays
  ReleaseLockFile();
  LockFileInstance = 0;
  EXPECT_EQ(QDir(folder()).entryList(QDir::Files), QStringList());
}

TEST_F(LockFileTest, CreateFailsInAFolderThatCannotHoldIt) {
  // CreateLockFile does not make the folder.
  EXPECT_FALSE(CreateLockFile(folder() + QStringLiteral("missing/"), QStringLiteral("x")));
  // Eight bytes are four UTF-16LE code units. The size is given because the text contains zero
  // bytes, at which a plain C string would end.
  ASSERT_TRUE(WriteTestFile(lockPath(), QByteArray("l\0e\0f\0t\0", 8)));
  EXPECT_FALSE(CreateLockFile(folder(), QStringLiteral("x")));  // a stale file waits to be read
  QString read;
  TDateTime time = 0;
  ASSERT_TRUE(ReadLockFile(folder(), read, time));
  EXPECT_EQ(read, QStringLiteral("left"));
}

}  // namespace
