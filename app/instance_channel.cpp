/*
 * Passes one message per connection from a second start of the program to the running one. The
 * sender writes a length-prefixed message and waits; the server checks the user of the peer,
 * gathers bytes until the announced length is there, decodes them, runs the callback and closes.
 * That close is the sender's sign to stop waiting, so each path through the server has to end the
 * connection.
 */
#include "app/instance_channel.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QLocalServer>
#include <QLocalSocket>
#include <QtEndian>

#include "app/app_log.h"

namespace {

// Applies to each wait by itself: SendHandOver has three and can block for up to 15 seconds.
constexpr int kWaitMs = 5000;
constexpr qsizetype kLengthBytes = 4;

// The user id of the peer process at the other end of a local socket; -1 unknown.
qint64 PeerUid(qintptr descriptor) {
  struct ucred cred {};
  socklen_t size = sizeof cred;
  // The kernel supplies these credentials, not the peer. The result is 64 bits wide, so -1 equals
  // no user id and an unknown peer is refused.
  if (::getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0)
    return -1;
  return cred.uid;
}

}  // namespace

QByteArray EncodeHandOver(const THandOver& message) {
  QByteArray payload;
  if (message.kind == THandOver::TKind::kShow) {
    payload = "S";
  } else {
    payload = "T";
    payload += message.mode == 1 ? '1' : '0';
    payload += message.taskFile.toUtf8();
  }
  QByteArray bytes(kLengthBytes, '\0');
  // For mode 1 and "/a.rsj" the payload "T1/a.rsj" has 8 bytes, so the message is 08 00 00 00 and
  // those 8.
  qToLittleEndian<quint32>(static_cast<quint32>(payload.size()), bytes.data());
  return bytes + payload;
}

std::optional<THandOver> DecodeHandOver(const QByteArray& bytes) {
  // Ensures that the four length bytes exist before they are read.
  if (bytes.size() < kLengthBytes + 1 || bytes.size() > kLengthBytes + kMaxHandOver)
    return std::nullopt;
  const quint32 length = qFromLittleEndian<quint32>(bytes.constData());
  if (length != static_cast<quint64>(bytes.size() - kLengthBytes)) return std::nullopt;
  const QByteArray payload = bytes.mid(kLengthBytes);
  if (payload == "S") return THandOver{};
  // At least three bytes: the kind, the mode and one byte of the name.
  if (payload.size() < 3 || payload[0] != 'T' || (payload[1] != '0' && payload[1] != '1'))
    return std::nullopt;
  return THandOver{THandOver::TKind::kTask, payload[1] - '0', QString::fromUtf8(payload.mid(2))};
}

QString HandOverSocketPath(const QString& folder) { return folder + QStringLiteral("hand-over"); }

TInstanceServer::TInstanceServer(std::function<void(const THandOver&)> onHandOver)
    : m_onHandOver(std::move(onHandOver)) {}

TInstanceServer::~TInstanceServer() = default;

bool TInstanceServer::Listen(const QString& path) {
  m_server = std::make_unique<QLocalServer>();
  m_server->setSocketOptions(QLocalServer::UserAccessOption);
  // Has to precede listen, which fails while a socket file is still there.
  QLocalServer::removeServer(path);
  if (!m_server->listen(path)) {
    qCWarning(lcApp, "The hand-over socket %s cannot be set up: %s", qUtf8Printable(path),
              qUtf8Printable(m_server->errorString()));
    return false;
  }
  QObject::connect(m_server.get(), &QLocalServer::newConnection, m_server.get(),
                   [this] { Accept(); });
  return true;
}

void TInstanceServer::Accept() {
  while (QLocalSocket* socket = m_server->nextPendingConnection()) {
    // Connected before the user check, so that refused sockets are deleted too.
    QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    if (PeerUid(socket->socketDescriptor()) != ::getuid()) {
      qCWarning(lcApp, "A hand-over from another user was refused.");
      socket->abort();
      continue;
    }
    // A message can arrive in pieces; the buffer is shared with the handler and lives as long as
    // the connection does.
    auto buffer = std::make_shared<QByteArray>();
    QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket, buffer] {
      buffer->append(socket->readAll());
      if (buffer->size() < kLengthBytes) return;
      const quint32 length = qFromLittleEndian<quint32>(buffer->constData());
      // Judged from the length alone, before the payload is awaited.
      if (length == 0 || length > kMaxHandOver) {
        qCWarning(lcApp, "A hand-over of %u bytes was refused.", length);
        socket->abort();
        return;
      }
      if (buffer->size() < kLengthBytes + qsizetype(length)) return;
      const std::optional<THandOver> message = DecodeHandOver(*buffer);
      if (message)
        m_onHandOver(*message);
      else
        qCWarning(lcApp, "A malformed hand-over was refused.");
      socket->disconnectFromServer();
    });
  }
}

bool SendHandOver(const QString& path, const THandOver& message) {
  QLocalSocket socket;
  socket.connectToServer(path);
  if (!socket.waitForConnected(kWaitMs)) return false;
  socket.write(EncodeHandOver(message));
  // The state is asked first because waitForDisconnected returns false on a socket that is already
  // closed.
  if (!socket.waitForBytesWritten(kWaitMs)) return false;
  // The instance closes the connection once it has taken the message.
  return socket.state() == QLocalSocket::UnconnectedState || socket.waitForDisconnected(kWaitMs);
}
