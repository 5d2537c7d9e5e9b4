#include "engine/net/smtp_client.h"

#include <QDateTime>
#include <QFile>
#include <QMessageAuthenticationCode>

#include "engine/net/reply_assembler.h"
#include "engine/net/reply_line.h"
#include "foundation/translate.h"

namespace {

constexpr qint64 kDataChunk = 64 * 1024;
const QString kRedacted = QStringLiteral("****");

QByteArray DotStuffed(const QByteArray& message) {
  QByteArray out;
  out.reserve(message.size() + 64);
  bool lineStart = true;
  for (char c : message) {
    if (lineStart && c == '.') out += '.';
    out += c;
    lineStart = c == '\n';
  }
  if (!out.endsWith("\r\n")) out += "\r\n";
  return out + ".\r\n";
}

}  // namespace

void TSmtpLog::Write(const QString& kind, const QString& text) {
  if (!m_enabled || m_fileName.isEmpty()) return;
  QFile file(m_fileName);
  if (!file.open(QIODevice::Append)) return;
  file.write((kind + QLatin1Char(' ') +
              QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
              QStringLiteral(": ") + text)
                 .toUtf8() +
             "\r\n");
}

TSmtpClient::TSmtpClient(TSmtpLog& log, int connectTimeoutMs, int readTimeoutMs)
    : m_log(log), m_connectTimeout(connectTimeoutMs), m_readTimeout(readTimeoutMs) {
  // The socket takes no more than a few reply lines ahead, so that a server that never
  // ends its line cannot fill the memory.
  m_socket.setReadBufferSize(4 * kMaxReplyLine);
}

TSmtpClient::~TSmtpClient() { m_socket.abort(); }

bool TSmtpClient::Fail(const QString& reason) {
  m_error = reason;
  m_log.Write(QStringLiteral("Error"), reason);
  return false;
}

bool TSmtpClient::FailReply() {
  return Fail(m_replyText.isEmpty() ? Tr("The server closed the connection") : m_replyText);
}

bool TSmtpClient::SocketFailed() {
  QString reason = m_socket.errorString();
  const QList<QSslError> sslErrors = m_socket.sslHandshakeErrors();
  if (!sslErrors.isEmpty()) reason = sslErrors.first().errorString();
  if (m_socket.error() == QAbstractSocket::SocketTimeoutError)
    reason = Tr("Connection timed out");
  return Fail(reason);
}

bool TSmtpClient::Connect(const QString& host, quint16 port, bool implicitTls,
                          const QSslConfiguration& tls) {
  m_log.Write(QStringLiteral("Stat"), QStringLiteral("Connecting to %1:%2").arg(host).arg(port));
  if (implicitTls) {
    m_socket.setSslConfiguration(tls);
    m_socket.connectToHostEncrypted(host, port);
    if (!m_socket.waitForConnected(m_connectTimeout) || !m_socket.waitForEncrypted(m_readTimeout))
      return SocketFailed();
  } else {
    m_socket.connectToHost(host, port);
    if (!m_socket.waitForConnected(m_connectTimeout)) return SocketFailed();
  }
  m_log.Write(QStringLiteral("Stat"), QStringLiteral("Connected."));
  if (ReadReply() != 220) return FailReply();
  return true;
}

bool TSmtpClient::WriteAll(const QByteArray& data) {
  if (m_socket.write(data) != data.size()) return SocketFailed();
  while (m_socket.bytesToWrite() > 0)
    if (!m_socket.waitForBytesWritten(m_readTimeout)) return SocketFailed();
  return true;
}

bool TSmtpClient::SendLine(const QByteArray& line, bool secret) {
  m_log.Write(QStringLiteral("Sent"), secret ? kRedacted : QString::fromUtf8(line));
  return WriteAll(line + "\r\n");
}

int TSmtpClient::ReadReply() {
  m_replyCode = 0;
  m_replyText.clear();
  m_replyLines.clear();
  TReplyAssembler reply(TReplyGrammar::Smtp);
  for (;;) {
    while (!m_socket.canReadLine()) {
      if (m_socket.bytesAvailable() >= kMaxReplyLine) return OverlongReply();
      if (!m_socket.waitForReadyRead(m_readTimeout)) {
        SocketFailed();
        return 0;
      }
    }
    const QByteArray raw = m_socket.readLine(kMaxReplyLine + 1);
    if (!raw.endsWith('\n')) return OverlongReply();
    const QString line = QString::fromUtf8(raw);
    m_log.Write(QStringLiteral("Recv"), line.trimmed());
    switch (reply.Add(line)) {
      case TReplyAssembler::TState::More:
        continue;
      case TReplyAssembler::TState::Done:
        m_replyCode = reply.Code();
        m_replyLines = reply.Lines();
        m_replyText = QString::number(m_replyCode) + QLatin1Char(' ') +
                      m_replyLines.join(QLatin1Char(' '));
        return m_replyCode;
      case TReplyAssembler::TState::Invalid:
      case TReplyAssembler::TState::TooLong:
        return 0;
    }
  }
}

int TSmtpClient::OverlongReply() {
  m_replyText = Tr("Reply line too long");
  m_socket.abort();
  return 0;
}

bool TSmtpClient::Command(const QByteArray& line, int expected, bool secret) {
  if (!SendLine(line, secret)) return false;
  if (ReadReply() != expected) return FailReply();
  return true;
}

bool TSmtpClient::Hello(const QString& heloName) {
  m_extensions.clear();
  if (!SendLine("EHLO " + heloName.toUtf8())) return false;
  const int code = ReadReply();
  if (code == 250) {
    // The reply's lines after the first name the extensions, each with its parameters.
    m_extensions = m_replyLines.mid(1);
    return true;
  }
  if (code == 0) return FailReply();
  return Command("HELO " + heloName.toUtf8(), 250);
}

QStringList TSmtpClient::Extension(const QString& keyword) const {
  for (const QString& line : m_extensions) {
    QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (!words.isEmpty() && words.first().compare(keyword, Qt::CaseInsensitive) == 0)
      return words;
  }
  return {};
}

bool TSmtpClient::Offers(const QString& extension) const {
  return !Extension(extension).isEmpty();
}

bool TSmtpClient::StartTls(const QSslConfiguration& tls, const QString& heloName) {
  if (!Command("STARTTLS", 220)) return false;
  m_socket.setSslConfiguration(tls);
  m_socket.startClientEncryption();
  if (!m_socket.waitForEncrypted(m_readTimeout)) return SocketFailed();
  m_log.Write(QStringLiteral("Stat"), QStringLiteral("TLS connection established."));
  return Hello(heloName);
}

bool TSmtpClient::SaslExchange(const QString& mechanism, const QString& user,
                               const QString& password) {
  const QByteArray name = mechanism.toLatin1();
  if (mechanism == QLatin1String("PLAIN")) {
    const QByteArray token =
        (QByteArray(1, '\0') + user.toUtf8() + '\0' + password.toUtf8()).toBase64();
    m_log.Write(QStringLiteral("Sent"), QStringLiteral("AUTH PLAIN ") + kRedacted);
    if (!WriteAll("AUTH PLAIN " + token + "\r\n")) return false;
    return ReadReply() == 235;
  }
  if (!SendLine("AUTH " + name)) return false;
  if (ReadReply() != 334) return false;
  if (mechanism == QLatin1String("LOGIN")) {
    if (!SendLine(user.toUtf8().toBase64(), true) || ReadReply() != 334) return false;
    if (!SendLine(password.toUtf8().toBase64(), true)) return false;
    return ReadReply() == 235;
  }
  const QByteArray challenge = QByteArray::fromBase64(m_replyText.mid(4).toLatin1());
  const auto algorithm = mechanism == QLatin1String("CRAM-MD5") ? QCryptographicHash::Md5
                                                                 : QCryptographicHash::Sha1;
  const QByteArray digest =
      QMessageAuthenticationCode::hash(challenge, password.toUtf8(), algorithm).toHex();
  if (!SendLine((user.toUtf8() + ' ' + digest).toBase64(), true)) return false;
  return ReadReply() == 235;
}

bool TSmtpClient::Authenticate(const QString& user, const QString& password) {
  const QStringList offered = Extension(QStringLiteral("AUTH")).mid(1);
  for (const char* mechanism : {"LOGIN", "PLAIN", "CRAM-MD5", "CRAM-SHA1"}) {
    const QString name = QLatin1String(mechanism);
    if (!offered.contains(name, Qt::CaseInsensitive)) continue;
    if (SaslExchange(name, user, password)) return true;
    return Fail(QStringLiteral("Authentication Failed"));
  }
  return Fail(QStringLiteral("Authentication Failed"));
}

bool TSmtpClient::MailFrom(const QString& address, bool eightBit) {
  return Command("MAIL FROM:<" + address.toUtf8() + ">" + (eightBit ? " BODY=8BITMIME" : ""), 250);
}

bool TSmtpClient::Recipient(const QString& address) {
  if (!SendLine("RCPT TO:<" + address.toUtf8() + ">")) return false;
  const int code = ReadReply();
  if (code == 250 || code == 251) return true;
  return FailReply();
}

bool TSmtpClient::Data(const QByteArray& message, const std::function<void(qint64)>& progress) {
  if (!Command("DATA", 354)) return false;
  const QByteArray data = DotStuffed(message);
  m_log.Write(QStringLiteral("Sent"), QStringLiteral("<message of %1 bytes>").arg(data.size()));
  for (qint64 done = 0; done < data.size();) {
    const qint64 count = std::min(kDataChunk, data.size() - done);
    if (!WriteAll(data.mid(done, count))) return false;
    done += count;
    if (progress) progress(done);
  }
  if (ReadReply() != 250) return FailReply();
  return true;
}

void TSmtpClient::Reset() {
  if (SendLine("RSET")) ReadReply();
}

void TSmtpClient::Quit() {
  if (IsConnected() && SendLine("QUIT")) ReadReply();
  m_socket.disconnectFromHost();
  if (m_socket.state() != QAbstractSocket::UnconnectedState)
    m_socket.waitForDisconnected(m_readTimeout);
  m_log.Write(QStringLiteral("Stat"), QStringLiteral("Disconnected."));
}
