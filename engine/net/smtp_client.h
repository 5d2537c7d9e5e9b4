#pragma once
// One SMTP conversation over a QSslSocket, and the session log the mailer keeps of it.
//
// Every call blocks the calling thread until the server has answered or the time-out
// has passed, and answers false on failure with a reason in ErrorText(): the server's
// reply text, or the socket's or the TLS layer's message. The read time-out bounds each
// exchange as a whole: a command's reply must be complete within it, and so must the
// writing of a command or of each chunk of a message, however slowly the server
// drips its bytes. A reply beyond the bounds of TSmtpReplyReader, no reply line, or a
// time-out ends the session (the connection is dropped at once). TLS peers are verified by
// the socket (the CA certificates of the configuration and the host name); a peer
// that fails the check ends the connection before anything else is sent.
//
// The session log gets every line sent and received; the payloads of AUTH exchanges
// are written as "****". A client belongs to one thread.
#include <QByteArray>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QString>
#include <QStringList>
#include <functional>

#include "engine/net/smtp_reply_reader.h"

class QDeadlineTimer;

// The session log: lines "Kind yyyy-mm-dd hh:nn:ss: text" appended to a UTF-8 file
// while it is switched on. A failing write is ignored.
class TSmtpLog final {
 public:
  void SetFileName(const QString& fileName) { m_fileName = fileName; }
  const QString& FileName() const { return m_fileName; }
  void SetEnabled(bool on) { m_enabled = on; }
  // kind: "Stat", "Sent", "Recv" or "Error".
  void Write(const QString& kind, const QString& text);

 private:
  QString m_fileName;
  bool m_enabled = false;
};

class TSmtpClient final {
 public:
  // log must outlive the client.
  TSmtpClient(TSmtpLog& log, int connectTimeoutMs, int readTimeoutMs);
  ~TSmtpClient();
  TSmtpClient(const TSmtpClient&) = delete;
  TSmtpClient& operator=(const TSmtpClient&) = delete;

  // Connects to host and port (with implicitTls TLS from the first byte, using tls)
  // and reads the greeting.
  bool Connect(const QString& host, quint16 port, bool implicitTls, const QSslConfiguration& tls);
  // EHLO, or HELO when the server does not know EHLO; notes the offered extensions.
  bool Hello(const QString& heloName);
  // True when the last EHLO answer named the extension (case-insensitive).
  bool Offers(const QString& extension) const;
  // STARTTLS, the handshake with tls, and EHLO again.
  bool StartTls(const QSslConfiguration& tls, const QString& heloName);
  // SASL with the first mechanism of LOGIN, PLAIN, CRAM-MD5, CRAM-SHA1 that the
  // server offers; false when it offers none or refuses the credentials.
  bool Authenticate(const QString& user, const QString& password);
  // MAIL FROM, with BODY=8BITMIME when eightBit.
  bool MailFrom(const QString& address, bool eightBit);
  // RCPT TO; a refusal sets ErrorText() to the server's text.
  bool Recipient(const QString& address);
  // DATA with the message (CR LF line ends), dot-stuffed and terminated here.
  // progress receives the bytes written so far after each chunk.
  bool Data(const QByteArray& message, const std::function<void(qint64)>& progress);
  // RSET, after refused recipients, so that the server forgets the transaction.
  void Reset();
  // QUIT (when connected) and closes the connection.
  void Quit();
  bool IsConnected() const { return m_socket.state() == QAbstractSocket::ConnectedState; }

  const QString& ErrorText() const { return m_error; }

 private:
  bool SendLine(const QByteArray& line, bool secret = false);
  bool WriteAll(const QByteArray& data);
  // Reads one reply within the read time-out as a whole; its code, or 0 when the
  // session ended (the reason in m_replyText): the time-out passed, the connection
  // failed, or the reply is no reply or goes beyond the bounds of TSmtpReplyReader.
  int ReadReply();
  // Waits for more bytes of a reply until deadline and hands them to the reader; false
  // when the session ended.
  bool Receive(const QDeadlineTimer& deadline);
  // Ends the session (the state of the conversation is lost) for reason; 0.
  int EndSession(const QString& reason);
  bool Command(const QByteArray& line, int expected, bool secret = false);
  bool Fail(const QString& reason);
  bool FailReply();
  QString SocketErrorText() const;
  bool SocketFailed();
  // The words of the extension's line of the last EHLO answer; empty when not offered.
  QStringList Extension(const QString& keyword) const;
  bool SaslExchange(const QString& mechanism, const QString& user, const QString& password);

  TSmtpLog& m_log;
  int m_connectTimeout;
  int m_readTimeout;
  QSslSocket m_socket;
  TSmtpReplyReader m_reader;
  QStringList m_extensions;
  int m_replyCode = 0;
  QString m_replyText;
  QStringList m_replyLines;
  QString m_error;
};
