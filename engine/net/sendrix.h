#pragma once
// The mailer: composes one message (plain, HTML or UTF-8 text, extra headers,
// attachments; engine/mime_message.h) and sends it over SMTP with optional TLS and
// SASL authentication. Every failure becomes an entry of ErrorList() instead of an
// exception; Send answers true only when the list stays empty.
//
// TLS: the server certificate is verified against the system's CA store, plus the
// root certificate file when one is given, and the host name. A client certificate
// is optional and used when its certificate and key files are given and exist. When
// a TLS mode is chosen and TLS cannot be set up, nothing is sent; in particular no
// credentials ever travel over a connection that is not encrypted in a TLS mode.
//
// The session log (Logname, switched on by SetWriteLogFile) holds every line of the
// conversation with the AUTH payloads replaced by "****".
//
// The main window owns one mailer for the program's run; the report mail and the
// mail test fill it and call Send. UI thread only: the transfer blocks the calling
// thread, and without an OnSending handler the event loop runs between chunks.
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>

#include "engine/net/mime_message.h"
#include "engine/net/smtp_client.h"
#include "engine/sec_transfer.h"

enum class TSendErrorType : std::uint8_t {
  seUnknown = 0,
  seSmtp = 1,
  seFailedRecipient = 2,
  seNoSecure = 3
};

struct TSendError {
  TSendErrorType ErrType = TSendErrorType::seUnknown;
  QString ErrMsg;
  friend bool operator==(const TSendError&, const TSendError&) = default;
};
using TSendErrors = QList<TSendError>;

// The files to attach: each entry a file name, optionally followed by "|" and a
// content type (see AttachmentContentType).
class TAttachement final {
 public:
  QStringList AttachedFiles;
  void Clear() { AttachedFiles.clear(); }
};

// Asked for the password of the client key file.
using TGetPassword = std::function<void(QString& password)>;

class TSendrix final {
 public:
  // path: folder of the client certificate files; root, cert, key: their names; pwd:
  // the key's password. All empty: no client certificate.
  explicit TSendrix(const QString& path = {}, const QString& root = {}, const QString& cert = {},
                    const QString& key = {}, const QString& pwd = {});
  TSendrix(const TSendrix&) = delete;
  TSendrix& operator=(const TSendrix&) = delete;

  QString About() const { return QStringLiteral("Korvane mailer 1.0"); }

  QStringList Body;
  QStringList HTMLBody;
  TAttachement Attachments;
  QString Host;
  int Port = 25;
  QString UserId;
  QString Password;
  QString HeloName = QStringLiteral("Test");
  TMessagePriority Priority = TMessagePriority::mpNormal;
  TMailAddress From;
  // Comma-separated address lists.
  QString Recipients;
  QString CCList;
  QString BCCList;
  QString Subject;
  TContentType ContentType = TContentType::ctAscii;
  // Refused recipients are reported and the others still receive the mail.
  bool ContinueOnFailedRecipient = false;
  int ConnectTimeout = kMailTimeoutMs;  // ms
  // ms for each exchange with the server as a whole (engine/net/smtp_client.h).
  int ReadTimeout = kMailTimeoutMs;

  // Notifications: connection made and closed; the transfer begins with the
  // message's size, progresses with the bytes so far, ends.
  std::function<void()> OnConnected;
  std::function<void()> OnDisconnected;
  std::function<void(qint64 total)> OnBeginSend;
  std::function<void(qint64 count)> OnSending;
  std::function<void()> OnEndSend;
  // Asked for the key password; without it the constructor's password serves.
  TGetPassword OnSSLPassword;

  void SetSecureTransfer(TSecTransfer mode) { m_secure = mode; }
  const TSendErrors& ErrorList() const { return m_errors; }
  // The session log's file; "SmtpLog.txt" in the temporary folder by default.
  const QString& Logname() const { return m_log.FileName(); }
  void SetLogname(const QString& name) { m_log.SetFileName(name); }
  void SetWriteLogFile(bool on) { m_log.SetEnabled(on); }
  // TLS can be used: the TLS library is there and the certificate files named exist.
  bool TLSAvailable() const;

  void ClearBody() { Body.clear(); }
  void AddToBody(const QString& line) { Body << line; }
  void ClearExtraHeaders() { m_extraHeaders.clear(); }
  // Sets the header's value (replacing an earlier one of the same name). A name that
  // is not a valid header name or a value with a line break is refused: false.
  bool AddExtraHeader(const QString& name, const QString& contents);

  // Composes the message and writes it in its transmitted form; false on any failure.
  bool SaveToFile(const QString& fileName);
  // Sends the message; true when ErrorList() is empty afterwards.
  bool Send();

 private:
  void SendMessage();
  TMailContent Content() const;
  // The TLS set-up: peer verification, the extra root, the client certificate;
  // nothing when a named file cannot be loaded.
  std::optional<QSslConfiguration> TlsConfiguration() const;
  void AddError(TSendErrorType type, const QString& message);
  bool Transfer(TSmtpClient& client, const QSslConfiguration& tls);
  // Moves the session to TLS where the mode asks for it (explicit, required); false, with
  // the error recorded, when that fails, or when TLS is required or credentials are to
  // be sent and the server does not offer it.
  bool StartTlsWhereAsked(TSmtpClient& client, const QSslConfiguration& tls, bool needAuth);

  QString m_certPath, m_root, m_cert, m_key, m_certPwd;
  bool m_tlsFilesGiven = false;  // every certificate file named exists
  TSecTransfer m_secure = TSecTransfer::stNone;
  QList<TMailHeader> m_extraHeaders;
  TSendErrors m_errors;
  TSmtpLog m_log;
};
