/*
 * Drives an SMTP session in lock step: a command goes out through WriteAll(), then ReadReply()
 * feeds socket bytes to the reader until one reply is whole. The caller connects first and says
 * Hello() next, because Authenticate() and Offers() work from the extensions stored there. A
 * session that ends while a reply is read leaves its reason in m_replyText, and FailReply()
 * carries it on to m_error.
 */
#include "engine/net/smtp_client.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QMessageAuthenticationCode>

#include "engine/net/reply_line.h"
#include "foundation/translate.h"

namespace {

// WriteAll() starts a new deadline for each chunk, so the read time-out bounds 64 KiB, not the
// whole message.
constexpr qint64 kDataChunk = 64 * 1024;
const QString kRedacted = QStringLiteral("****");

// A line holding just a dot ends the message, so a leading dot is doubled: "a\r\n.b" becomes
// "a\r\n..b\r\n.\r\n". lineStart begins true to cover the very first byte.
QByteArray DotStuffed(const QByteArray& message) {
  QByteArray out;
  out.reserve(message.size() + 64);
  bool lineStart = true;
  for (char c : message) {
    if (lineStart && c == '.') out += '.';
    out += c;
    lineStart = c == '\n';
  }
  // The closing dot must start its own line; a message that already ends in CR LF gets no extra
  // blank line.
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

// Returns false so that callers can record the reason and leave in one statement.
bool TSmtpClient::Fail(const QString& reason) {
  m_error = reason;
  m_log.Write(QStringLiteral("Error"), reason);
  return false;
}

// Serves both kinds of failure: m_replyText holds the server's refusal, or the reason EndSession()
// put there when ReadReply() gave 0.
bool TSmtpClient::FailReply() {
  return Fail(m_replyText.isEmpty() ? Tr("The server closed the connection") : m_replyText);
}

QString TSmtpClient::SocketErrorText() const {
  if (m_socket.error() == QAbstractSocket::SocketTimeoutError) return Tr("Connection timed out");
  if (m_socket.error() == QAbstractSocket::RemoteHostClosedError)
    return Tr("The server closed the connection");
  // A failed certificate check is explained better by its first handshake error than by the
  // socket's general text.
  const QList<QSslError> sslErrors = m_socket.sslHandshakeErrors();
  return sslErrors.isEmpty() ? m_socket.errorString() : sslErrors.first().errorString();
}

bool TSmtpClient::SocketFailed() { return Fail(SocketErrorText()); }

bool TSmtpClient::Connect(const QString& host, quint16 port, bool implicitTls,
                          const QSslConfiguration& tls) {
  m_log.Write(QStringLiteral("Stat"), QStringLiteral("Connecting to %1:%2").arg(host).arg(port));
  if (implicitTls) {
    m_socket.setSslConfiguration(tls);
    m_socket.connectToHostEncrypted(host, port);
    // The TCP connection and the TLS handshake are timed separately, the handshake by the read
    // time-out.
    if (!m_socket.waitForConnected(m_connectTimeout) || !m_socket.waitForEncrypted(m_readTimeout))
      return SocketFailed();
  } else {
    m_socket.connectToHost(host, port);
    if (!m_socket.waitForConnected(m_connectTimeout)) return SocketFailed();
  }
  m_log.Write(QStringLiteral("Stat"), QStringLiteral("Connected."));
  // The server speaks first; leaving the greeting unread would make it pass for the answer to
  // EHLO.
  if (ReadReply() != 220) return FailReply();
  return true;
}

bool TSmtpClient::WriteAll(const QByteArray& data) {
  // All of it within the time-out: a server that takes a byte now and then must not
  // hold the session any longer than one that takes nothing.
  const QDeadlineTimer deadline(m_readTimeout);
  if (m_socket.write(data) != data.size()) return SocketFailed();
  while (m_socket.bytesToWrite() > 0) {
    if (deadline.hasExpired() ||
        !m_socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime()))) {
      // The reason is taken before abort(), while the socket still describes the failure that
      // stopped the write.
      const QString reason = deadline.hasExpired() ? Tr("Connection timed out") : SocketErrorText();
      m_socket.abort();
      return Fail(reason);
    }
  }
  return true;
}

// secret masks the whole line in the log; the bytes sent are the same.
bool TSmtpClient::SendLine(const QByteArray& line, bool secret) {
  m_log.Write(QStringLiteral("Sent"), secret ? kRedacted : QString::fromUtf8(line));
  return WriteAll(line + "\r\n");
}

// The old reply is cleared first, so a session that ends midway leaves no stale code or lines. The
// 0 it then returns matches no code a caller expects. One deadline spans the loop, so further
// lines do not extend the time.
int TSmtpClient::ReadReply() {
  m_replyCode = 0;
  m_replyText.clear();
  m_replyLines.clear();
  const QDeadlineTimer deadline(m_readTimeout);
  QString line;
  for (;;) {
    switch (m_reader.Next(line)) {
      case TSmtpReplyReader::TState::Line:
        m_log.Write(QStringLiteral("Recv"), line.trimmed());
        continue;
      case TSmtpReplyReader::TState::Done:
        m_log.Write(QStringLiteral("Recv"), line.trimmed());
        m_replyCode = m_reader.Code();
        m_replyLines = m_reader.Lines();
        // The lines carry no code of their own: "250-host" and "250 SIZE 10" give "250 host SIZE
        // 10".
        m_replyText =
            QString::number(m_replyCode) + QLatin1Char(' ') + m_replyLines.join(QLatin1Char(' '));
        return m_replyCode;
      case TSmtpReplyReader::TState::NeedMore:
        if (!Receive(deadline)) return 0;
        continue;
      case TSmtpReplyReader::TState::Invalid:
        m_log.Write(QStringLiteral("Recv"), line.trimmed());
        return EndSession(Tr("Invalid reply"));
      case TSmtpReplyReader::TState::LineTooLong:
        return EndSession(Tr("Reply line too long"));
      case TSmtpReplyReader::TState::ReplyTooLong:
        return EndSession(Tr("Reply too long"));
    }
  }
}

bool TSmtpClient::Receive(const QDeadlineTimer& deadline) {
  if (deadline.hasExpired()) {
    EndSession(Tr("Connection timed out"));
    return false;
  }
  // waitForReadyRead() waits for new data, so bytes already buffered must be read without it or
  // the call could stall until the deadline.
  if (m_socket.bytesAvailable() == 0 &&
      !m_socket.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
    EndSession(SocketErrorText());
    return false;
  }
  // No more than a line's worth at a time: the reader refuses a reply beyond its bounds
  // before it holds much more than that.
  const QByteArray bytes = m_socket.read(kMaxReplyLine);
  m_reader.Append(bytes.constData(), bytes.size());
  return true;
}

// Leaves m_error alone: the caller of ReadReply() sees 0 and reports through FailReply().
int TSmtpClient::EndSession(const QString& reason) {
  m_replyText = reason;
  m_socket.abort();
  return 0;
}

bool TSmtpClient::Command(const QByteArray& line, int expected, bool secret) {
  if (!SendLine(line, secret)) return false;
  if (ReadReply() != expected) return FailReply();
  return true;
}

bool TSmtpClient::Hello(const QString& heloName) {
  // Cleared before sending, so after a HELO fallback, a failure or a TLS handshake no extension
  // from an earlier answer still counts as offered.
  m_extensions.clear();
  if (!SendLine("EHLO " + heloName.toUtf8())) return false;
  const int code = ReadReply();
  if (code == 250) {
    // The reply's lines after the first name the extensions, each with its parameters.
    m_extensions = m_replyLines.mid(1);
    return true;
  }
  // 0 means the connection is gone, so HELO would have nowhere to go; another refusal, such as
  // 500, is worth the retry.
  if (code == 0) return FailReply();
  return Command("HELO " + heloName.toUtf8(), 250);
}

// Compares the whole first word: "auth" finds "AUTH PLAIN LOGIN" and returns those three words,
// keyword included.
QStringList TSmtpClient::Extension(const QString& keyword) const {
  for (const QString& line : m_extensions) {
    QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (!words.isEmpty() && words.first().compare(keyword, Qt::CaseInsensitive) == 0) return words;
  }
  return {};
}

bool TSmtpClient::Offers(const QString& extension) const { return !Extension(extension).isEmpty(); }

bool TSmtpClient::StartTls(const QSslConfiguration& tls, const QString& heloName) {
  if (!Command("STARTTLS", 220)) return false;
  // Whatever came after the reply came before TLS: it must not pass for an answer
  // read over the encrypted session.
  if (m_reader.Pending() > 0 || m_socket.bytesAvailable() > 0) {
    EndSession(Tr("Unexpected data after STARTTLS"));
    return FailReply();
  }
  m_socket.setSslConfiguration(tls);
  m_socket.startClientEncryption();
  if (!m_socket.waitForEncrypted(m_readTimeout)) return SocketFailed();
  m_log.Write(QStringLiteral("Stat"), QStringLiteral("TLS connection established."));
  // The server may offer other extensions once encrypted, so the list from before the handshake is
  // replaced.
  return Hello(heloName);
}

// A refusal returns a bare false; Authenticate() chooses the error text.
bool TSmtpClient::SaslExchange(const QString& mechanism, const QString& user,
                               const QString& password) {
  const QByteArray name = mechanism.toLatin1();
  if (mechanism == QLatin1String("PLAIN")) {
    // The token is NUL, user, NUL, password, with the authorization identity left empty: "u" and
    // "p" encode to "AHUAcA==".
    const QByteArray token =
        (QByteArray(1, '\0') + user.toUtf8() + '\0' + password.toUtf8()).toBase64();
    // Logged here and sent with WriteAll(), since SendLine() could mask just the whole line and
    // hide the mechanism too.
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
  // mid(4) skips "334 " and leaves the base64 challenge, which keys nothing itself: it is the
  // message hashed under the password.
  const QByteArray challenge = QByteArray::fromBase64(m_replyText.mid(4).toLatin1());
  const auto algorithm =
      mechanism == QLatin1String("CRAM-MD5") ? QCryptographicHash::Md5 : QCryptographicHash::Sha1;
  const QByteArray digest =
      QMessageAuthenticationCode::hash(challenge, password.toUtf8(), algorithm).toHex();
  if (!SendLine((user.toUtf8() + ' ' + digest).toBase64(), true)) return false;
  return ReadReply() == 235;
}

bool TSmtpClient::Authenticate(const QString& user, const QString& password) {
  // mid(1) drops the keyword AUTH; without such a line the list is empty and the loop finds no
  // match.
  const QStringList offered = Extension(QStringLiteral("AUTH")).mid(1);
  // This order decides, not the server's: "AUTH CRAM-MD5 PLAIN" selects PLAIN. One mechanism is
  // tried, with no second attempt after a refusal.
  for (const char* mechanism : {"LOGIN", "PLAIN", "CRAM-MD5", "CRAM-SHA1"}) {
    const QString name = QLatin1String(mechanism);
    if (!offered.contains(name, Qt::CaseInsensitive)) continue;
    if (SaslExchange(name, user, password)) return true;
    // A session that ended on the way failed for its own reason, not for the account.
    return IsConnected() ? Fail(QStringLiteral("Authentication Failed")) : FailReply();
  }
  return Fail(QStringLiteral("Authentication Failed"));
}

bool TSmtpClient::MailFrom(const QString& address, bool eightBit) {
  return Command("MAIL FROM:<" + address.toUtf8() + ">" + (eightBit ? " BODY=8BITMIME" : ""), 250);
}

bool TSmtpClient::Recipient(const QString& address) {
  if (!SendLine("RCPT TO:<" + address.toUtf8() + ">")) return false;
  const int code = ReadReply();
  // 251 also accepts the recipient: the server will forward the mail.
  if (code == 250 || code == 251) return true;
  return FailReply();
}

// progress counts bytes after dot-stuffing, so its total exceeds the message size: a message of
// "." reports 7.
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
  // The server takes the message with this second reply; 354 merely invited the data.
  if (ReadReply() != 250) return FailReply();
  return true;
}

void TSmtpClient::Reset() {
  // The reply is read though its code is ignored, or the next command would take it for its own.
  if (SendLine("RSET")) ReadReply();
}

void TSmtpClient::Quit() {
  if (IsConnected() && SendLine("QUIT")) ReadReply();
  m_socket.disconnectFromHost();
  // The disconnect may already be complete, and then there is nothing to wait for.
  if (m_socket.state() != QAbstractSocket::UnconnectedState)
    m_socket.waitForDisconnected(m_readTimeout);
  m_log.Write(QStringLiteral("Stat"), QStringLiteral("Disconnected."));
}
