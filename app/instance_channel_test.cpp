#include "app/instance_channel.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <QtEndian>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>

#include "platform/testing/qt_printers.h"
#include "platform/testing/scratch_dir.h"

namespace {

TEST(HandOverTest, MessagesAndWhatIsRefused) {
  const QString longName = "/t/" + QString(100000, QChar(u'ä')) + ".rsj";
  for (const THandOver& m : {THandOver{}, THandOver{THandOver::TKind::kTask, 0, "/t/a b;c.rsj"},
                             THandOver{THandOver::TKind::kTask, 1, longName}})
    EXPECT_EQ(DecodeHandOver(EncodeHandOver(m)), m) << m.taskFile.left(20).toStdString();

  auto framed = [](const QByteArray& payload, qint64 length) {
    QByteArray bytes(4, '\0');
    qToLittleEndian<quint32>(static_cast<quint32>(length), bytes.data());
    return bytes + payload;
  };
  struct Case {
    QByteArray bytes;
    const char* why;
  } const cases[] = {
      {QByteArray(), "empty"},
      {framed("S", 2), "shorter than it says"},
      {framed("Sx", 1), "longer than it says"},
      {framed("X", 1), "unknown kind"},
      {framed("T2/t/a.rsj", 10), "unknown mode"},
      {framed("T0", 2), "no name"},
      {framed(QByteArray(kMaxHandOver + 1, 'T'), kMaxHandOver + 1), "too long"},
  };
  for (const Case& c : cases) EXPECT_FALSE(DecodeHandOver(c.bytes).has_value()) << c.why;
}

class InstanceServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    path = HandOverSocketPath(dir.path() + "/");
    ASSERT_TRUE(server.Listen(path));
  }
  // Runs client on a thread of its own while the event loop serves the socket.
  void Serve(const std::function<void()>& client) {
    std::atomic<bool> done = false;
    std::thread t([&] {
      client();
      done = true;
    });
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
      if (done) loop.quit();
    });
    check.start(10);
    loop.exec();
    t.join();
    QEventLoop().processEvents();
  }
  // Connects as user uid from a child process, writes bytes and waits until the
  // server closes the connection; true when it did.
  bool SendAs(uid_t uid, const QByteArray& bytes) {
    const QByteArray name = QFile::encodeName(path);
    const pid_t pid = ::fork();
    if (pid == 0) {
      if (::setgid(uid) != 0 || ::setuid(uid) != 0) ::_exit(2);
      const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un addr{};
      addr.sun_family = AF_UNIX;
      std::memcpy(addr.sun_path, name.constData(), static_cast<size_t>(name.size()));
      if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) ::_exit(3);
      // A server that refuses the peer may close before the bytes are written: the write
      // then fails (without a SIGPIPE), and that too is a closed connection.
      const ssize_t written =
          ::send(fd, bytes.constData(), static_cast<size_t>(bytes.size()), MSG_NOSIGNAL);
      if (written != bytes.size() && !(written < 0 && (errno == EPIPE || errno == ECONNRESET)))
        ::_exit(4);
      char c;
      ::_exit(::read(fd, &c, 1) <= 0 ? 0 : 5);
    }
    int status = -1;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  TScratchDir dir;
  QString path;
  QList<THandOver> received;
  TInstanceServer server{[this](const THandOver& m) { received << m; }};
};

TEST_F(InstanceServerTest, SameUserIsHeardOthersAndOversizedMessagesAreNot) {
  bool sent = false;
  const THandOver task{THandOver::TKind::kTask, 1, "/t/x.vfj"};
  Serve([&] { sent = SendHandOver(path, task); });
  EXPECT_TRUE(sent);
  EXPECT_EQ(received, QList<THandOver>{task});

  // A length beyond the limit ends the connection before anything is read into memory.
  QByteArray huge(4, '\0');
  qToLittleEndian<quint32>(kMaxHandOver + 1, huge.data());
  bool closed = false;
  Serve([&] { closed = SendAs(::getuid(), huge); });
  EXPECT_TRUE(closed);
  EXPECT_EQ(received.size(), 1);

  if (::getuid() != 0) GTEST_SKIP() << "another user needs root to be played";
  // Another user who reaches the socket (here opened to everybody) is refused.
  ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
  ::chmod(QFile::encodeName(path).constData(), 0777);
  Serve([&] { closed = SendAs(65534, EncodeHandOver(THandOver{})); });
  EXPECT_TRUE(closed);
  EXPECT_EQ(received.size(), 1);
}

}  // namespace
