/*
 * Wraps one socket descriptor and turns the results of the system calls into a status and an error
 * text. Connect, Listen and Accept each build the new descriptor in a local owner and move it into
 * a socket only on success, so that failed attempts close themselves. Connect uses a non-blocking
 * descriptor to limit the wait, then makes it blocking; from there on the kernel's send and
 * receive time-outs limit Read and Write. m_timeoutMs outlives the descriptor, so a limit set
 * before connecting is applied to the connection made later.
 */
#include "platform/tcp_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace {

QString ErrnoText(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

// Waits for events on fd, without limit when timeoutMs is 0 or less. On false, err is ETIMEDOUT or
// the errno of poll. True may also mean an error or hang-up on fd, so the caller learns the real
// outcome from its next call.
bool Poll(int fd, short events, int timeoutMs, int& err) {
  pollfd p{fd, events, 0};
  for (;;) {
    const int n = ::poll(&p, 1, timeoutMs > 0 ? timeoutMs : -1);
    if (n > 0) return true;
    if (n == 0) {
      err = ETIMEDOUT;
      return false;
    }
    if (errno != EINTR) {
      err = errno;
      return false;
    }
  }
}

QString AddressText(const sockaddr_storage& sa) {
  char text[INET6_ADDRSTRLEN] = {};
  if (sa.ss_family == AF_INET6)
    inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(sa).sin6_addr, text, sizeof text);
  else
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(sa).sin_addr, text, sizeof text);
  return QString::fromLatin1(text);
}

}  // namespace

TTcpSocket::~TTcpSocket() { Close(); }

TTcpSocket::TTcpSocket(TTcpSocket&& other) noexcept
    : m_fd(std::move(other.m_fd)), m_timeoutMs(other.m_timeoutMs) {}

TTcpSocket& TTcpSocket::operator=(TTcpSocket&& other) noexcept {
  if (this != &other) {
    m_fd = std::move(other.m_fd);
    m_timeoutMs = other.m_timeoutMs;
  }
  return *this;
}

TTcpSocket::TStatus TTcpSocket::Connect(const QString& host, std::uint16_t port, int ipVersion,
                                        int timeoutMs, QString& error) {
  // An earlier connection is dropped first, so a failure below leaves the socket closed rather
  // than on the old peer.
  Close();
  addrinfo hints{};
  hints.ai_family = ipVersion == 6 ? AF_INET6 : AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  const QByteArray service = QByteArray::number(port);
  const int rc = ::getaddrinfo(host.toUtf8().constData(), service.constData(), &hints, &list);
  if (rc != 0) {
    error = QString::fromLocal8Bit(::gai_strerror(rc));
    return TStatus::Failed;
  }
  TStatus status = TStatus::Failed;
  for (addrinfo* ai = list; ai; ai = ai->ai_next) {
    // Non-blocking, so that connect returns EINPROGRESS at once and Poll can limit the wait.
    TFileDescriptor candidate(
        ::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, ai->ai_protocol));
    const int fd = candidate.Get();
    if (!candidate) {
      error = ErrnoText(errno);
      continue;
    }
    int err = 0;
    if (::connect(fd, ai->ai_addr, ai->ai_addrlen) != 0) {
      err = errno;
      // Writable only means that the attempt has ended. SO_ERROR then replaces EINPROGRESS in err
      // with the result: 0 when connected, or for example ECONNREFUSED. When Poll fails, err
      // already holds its reason.
      if (err == EINPROGRESS && Poll(fd, POLLOUT, timeoutMs, err)) {
        socklen_t len = sizeof err;
        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
      }
    }
    // Back to blocking mode: otherwise a read with no data waiting would return EAGAIN at once,
    // which Read reports as a time-out.
    if (err == 0) {
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
      // Without TCP_NODELAY a small write could be held back until earlier data are acknowledged.
      const int one = 1;
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      m_fd = std::move(candidate);
      // Must follow the move, because SetTimeout sets the options on m_fd.
      SetTimeout(m_timeoutMs);
      status = TStatus::Ok;
      break;
    }
    // The next address is tried; if none connects, the caller gets the error of the last one.
    error = ErrnoText(err);
    status = err == ETIMEDOUT ? TStatus::Timeout : TStatus::Failed;
  }
  ::freeaddrinfo(list);
  return status;
}

TTcpSocket::TStatus TTcpSocket::Listen(const QString& localAddress, QString& error) {
  Close();
  // The zeroed structure leaves the port at 0, which makes bind choose a free one; LocalPort then
  // tells which.
  sockaddr_storage sa{};
  socklen_t len = 0;
  const QByteArray addr = localAddress.toLatin1();
  auto& v4 = reinterpret_cast<sockaddr_in&>(sa);
  auto& v6 = reinterpret_cast<sockaddr_in6&>(sa);
  // The family follows from which parser accepts the text. inet_pton takes numeric addresses only,
  // so a host name ends as invalid.
  if (::inet_pton(AF_INET, addr.constData(), &v4.sin_addr) == 1) {
    v4.sin_family = AF_INET;
    len = sizeof v4;
  } else if (::inet_pton(AF_INET6, addr.constData(), &v6.sin6_addr) == 1) {
    v6.sin6_family = AF_INET6;
    len = sizeof v6;
  } else {
    error = QStringLiteral("Invalid local address");
    return TStatus::Failed;
  }
  TFileDescriptor fd(::socket(sa.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0));
  // The chain stops at the first failing call, so errno is still that call's when the text is
  // made.
  if (!fd || ::bind(fd.Get(), reinterpret_cast<sockaddr*>(&sa), len) != 0 ||
      ::listen(fd.Get(), 1) != 0) {
    error = ErrnoText(errno);
    return TStatus::Failed;
  }
  m_fd = std::move(fd);
  return TStatus::Ok;
}

TTcpSocket::TStatus TTcpSocket::Accept(TTcpSocket& into, int timeoutMs, QString& error) {
  int err = 0;
  if (!Poll(m_fd.Get(), POLLIN, timeoutMs, err)) {
    error = ErrnoText(err);
    return err == ETIMEDOUT ? TStatus::Timeout : TStatus::Failed;
  }
  // The listening socket stays open. The new connection replaces whatever `into` held and takes
  // over this socket's time-out.
  TFileDescriptor fd(::accept4(m_fd.Get(), nullptr, nullptr, SOCK_CLOEXEC));
  if (!fd) {
    error = ErrnoText(errno);
    return TStatus::Failed;
  }
  into.m_fd = std::move(fd);
  into.SetTimeout(m_timeoutMs);
  return TStatus::Ok;
}

void TTcpSocket::SetTimeout(int timeoutMs) {
  m_timeoutMs = timeoutMs;
  if (!m_fd.Valid()) return;
  timeval tv{};
  // 1500 ms becomes 1 s and 500000 µs. A timeval left at zero means no limit to the kernel.
  if (timeoutMs > 0) {
    tv.tv_sec = timeoutMs / 1000;
    tv.tv_usec = (timeoutMs % 1000) * 1000;
  }
  ::setsockopt(m_fd.Get(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  ::setsockopt(m_fd.Get(), SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

// count must be above 0: recv returns 0 for an empty request too, which would be taken for the end
// of the peer's data. got stays 0 unless the result is Ok.
TTcpSocket::TStatus TTcpSocket::Read(char* buffer, std::int64_t count, std::int64_t& got,
                                     QString& error) {
  got = 0;
  for (;;) {
    const ssize_t n = ::recv(m_fd.Get(), buffer, static_cast<size_t>(count), 0);
    if (n > 0) {
      got = n;
      return TStatus::Ok;
    }
    if (n == 0) {
      error = QStringLiteral("Connection closed gracefully.");
      return TStatus::Closed;
    }
    if (errno == EINTR) continue;
    error = ErrnoText(errno);
    // On a blocking socket EAGAIN means that the receive time-out ran out; the connection itself
    // is still usable.
    return errno == EAGAIN || errno == EWOULDBLOCK ? TStatus::Timeout : TStatus::Failed;
  }
}

// Repeats send until everything is handed to the kernel. The time-out limits each send, not the
// whole call. After Timeout or Failed a part may already be sent, and the caller is not told how
// much, so repeating the buffer could duplicate data.
TTcpSocket::TStatus TTcpSocket::Write(const char* buffer, std::int64_t count, QString& error) {
  while (count > 0) {
    // MSG_NOSIGNAL turns a write to a broken connection into EPIPE instead of a SIGPIPE, which
    // would by default end the process.
    const ssize_t n = ::send(m_fd.Get(), buffer, static_cast<size_t>(count), MSG_NOSIGNAL);
    if (n > 0) {
      buffer += n;
      count -= n;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    error = ErrnoText(n < 0 ? errno : EPIPE);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return TStatus::Timeout;
    return TStatus::Failed;
  }
  return TStatus::Ok;
}

// Unlike Poll, this passes timeoutMs on unchanged: 0 returns at once and a negative value waits
// without limit.
bool TTcpSocket::WaitReadable(int timeoutMs) const {
  if (!m_fd.Valid()) return false;
  pollfd p{m_fd.Get(), POLLIN, 0};
  int n;
  do n = ::poll(&p, 1, timeoutMs);
  while (n < 0 && errno == EINTR);
  return n > 0;
}

bool TTcpSocket::PeerClosed() const {
  if (!m_fd.Valid()) return true;
  if (!WaitReadable(0)) return false;
  char c;
  // MSG_PEEK leaves the byte for the next Read. Unread data hide a close behind them: the peek
  // returns 1, and the answer is false until they are read.
  const ssize_t n = ::recv(m_fd.Get(), &c, 1, MSG_PEEK | MSG_DONTWAIT);
  return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
}

void TTcpSocket::ShutdownWrite() {
  if (m_fd.Valid()) ::shutdown(m_fd.Get(), SHUT_WR);
}

void TTcpSocket::Close() { m_fd.Close(); }

QString TTcpSocket::LocalAddress() const {
  sockaddr_storage sa{};
  socklen_t len = sizeof sa;
  if (!m_fd.Valid() || ::getsockname(m_fd.Get(), reinterpret_cast<sockaddr*>(&sa), &len) != 0)
    return {};
  return AddressText(sa);
}

std::uint16_t TTcpSocket::LocalPort() const {
  sockaddr_storage sa{};
  socklen_t len = sizeof sa;
  if (!m_fd.Valid() || ::getsockname(m_fd.Get(), reinterpret_cast<sockaddr*>(&sa), &len) != 0)
    return 0;
  // The port is stored in network byte order, and its field depends on the family.
  return ntohs(sa.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6&>(sa).sin6_port
                                        : reinterpret_cast<sockaddr_in&>(sa).sin_port);
}

QString TTcpSocket::PeerAddress() const {
  sockaddr_storage sa{};
  socklen_t len = sizeof sa;
  if (!m_fd.Valid() || ::getpeername(m_fd.Get(), reinterpret_cast<sockaddr*>(&sa), &len) != 0)
    return {};
  return AddressText(sa);
}

int TTcpSocket::IpVersion() const {
  sockaddr_storage sa{};
  socklen_t len = sizeof sa;
  // Without a usable descriptor the answer is 4, not an error.
  if (!m_fd.Valid() || ::getsockname(m_fd.Get(), reinterpret_cast<sockaddr*>(&sa), &len) != 0)
    return 4;
  return sa.ss_family == AF_INET6 ? 6 : 4;
}
