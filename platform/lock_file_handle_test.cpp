/*
 * Checks the life of a lock file from both sides: first with owner and rival inside one process,
 * then with the owner in a forked child that is killed.
 */
#include "platform/lock_file_handle.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "platform/testing/forked_child.h"
#include "platform/testing/qt_printers.h"

namespace {

TEST(LockFileHandle, SecondCreateIsRefusedAndReleaseRemovesTheFile) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("Korvane.lock"));
  TLockFileHandle first;
  ASSERT_EQ(first.create(path, QByteArray("owner"), 10), 0);
  TLockFileHandle second;
  EXPECT_EQ(second.create(path, QByteArray("other"), 10), 80);
  EXPECT_FALSE(second.isHeld());

  // Held by this process through another descriptor: still live.
  QByteArray content;
  QDateTime modified;
  // Ordinary POSIX locks never conflict within one process; this result depends on the lock
  // belonging to the open file description.
  EXPECT_EQ(TakeStaleLockFile(path, 10, content, modified), TLockFileState::Held);
  EXPECT_TRUE(QFile::exists(path));

  first.release();
  EXPECT_FALSE(first.isHeld());
  EXPECT_FALSE(QFile::exists(path));
  EXPECT_EQ(TakeStaleLockFile(path, 10, content, modified), TLockFileState::Missing);
}

TEST(LockFileHandle, LiveLockOfAnotherProcessIsKeptAndAStaleOneTaken) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("Korvane.lock"));
  TForkedChild owner([&] {
    static TLockFileHandle handle;  // held until the child is killed
    return handle.create(path, QByteArray("/tasks/daily.kvt"), 10) == 0;
  });
  // Without the child's lock the checks below would mean nothing, so the test stops here.
  ASSERT_TRUE(owner.succeeded());

  TLockFileHandle mine;
  EXPECT_EQ(mine.create(path, QByteArray("mine"), 10), 80);

  // Filled beforehand so that the empty check proves the function clears it.
  QByteArray content("untouched");
  QDateTime modified;
  EXPECT_EQ(TakeStaleLockFile(path, 10, content, modified), TLockFileState::Held);
  EXPECT_TRUE(content.isEmpty());
  EXPECT_TRUE(QFile::exists(path));

  owner.kill();
  // A killed child runs no destructor: the file remains while the kernel has dropped its lock.
  EXPECT_EQ(TakeStaleLockFile(path, 10, content, modified), TLockFileState::Taken);
  EXPECT_EQ(content, QByteArray("/tasks/daily.kvt"));
  EXPECT_TRUE(modified.isValid());
  EXPECT_FALSE(QFile::exists(path));
}

}  // namespace
