#include "platform/lock_file_handle.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>

#include "tests/support/qt_printers.h"

namespace {

// A child process that creates the lock file, reports the result through a pipe
// and then waits to be killed.
class TLockOwner final {
 public:
  TLockOwner(const QString& path, const QByteArray& content) {
    int fds[2];
    if (pipe(fds) != 0) return;
    m_pid = fork();
    if (m_pid == 0) {
      ::close(fds[0]);
      TLockFileHandle handle;
      const int rc = handle.create(path, content, 10);
      const char answer = rc == 0 ? 'y' : 'n';
      (void)!::write(fds[1], &answer, 1);
      for (;;) pause();
    }
    ::close(fds[1]);
    char answer = 0;
    m_locked = ::read(fds[0], &answer, 1) == 1 && answer == 'y';
    ::close(fds[0]);
  }
  ~TLockOwner() { kill(); }
  bool locked() const { return m_locked; }
  // Ends the owner the hard way: nothing of ours runs in it any more.
  void kill() {
    if (m_pid <= 0) return;
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, 0);
    m_pid = -1;
  }

 private:
  pid_t m_pid = -1;
  bool m_locked = false;
};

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
  TLockOwner owner(path, QByteArray("/tasks/daily.kvt"));
  ASSERT_TRUE(owner.locked());

  TLockFileHandle mine;
  EXPECT_EQ(mine.create(path, QByteArray("mine"), 10), 80);

  QByteArray content("untouched");
  QDateTime modified;
  EXPECT_EQ(TakeStaleLockFile(path, 10, content, modified), TLockFileState::Held);
  EXPECT_TRUE(content.isEmpty());
  EXPECT_TRUE(QFile::exists(path));

  owner.kill();
  EXPECT_EQ(TakeStaleLockFile(path, 10, content, modified), TLockFileState::Taken);
  EXPECT_EQ(content, QByteArray("/tasks/daily.kvt"));
  EXPECT_TRUE(modified.isValid());
  EXPECT_FALSE(QFile::exists(path));
}

}  // namespace
