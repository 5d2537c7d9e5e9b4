#include "engine/net/sendrix.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSslSocket>

#include "engine/net/tls_files.h"
#include "foundation/path_utils.h"
#include "foundation/translate.h"
#include "platform/private_folder.h"

namespace {

const QString kNoSslSession = QStringLiteral("Error creating SSL session.");
const QString kUnknownError = QStringLiteral(
    "Unknown or other error: Can not determine owner, other error, or the error can not be "
    "revealed.");

QString WithoutControls(const QString& text) {
  QString out;
  for (QChar c : text)
    if (!c.isNull() && c.unicode() >= 0x20 && c.unicode() != 0x7F) out += c;
  return out;
}

bool FileGiven(const QString& folder, const QString& name) {
  return !name.isEmpty() && QFileInfo::exists(folder + name);
}

}  // namespace

TSendrix::TSendrix(const QString& path, const QString& root, const QString& cert,
                   const QString& key, const QString& pwd)
    : m_certPath(path.isEmpty() ? QString() : AddPathDelimiter(path)),
      m_root(root),
      m_cert(cert),
      m_key(key),
      m_certPwd(pwd) {
  // A named certificate file that is missing makes TLS unavailable rather than
  // silently connecting without it. The TLS library itself is looked for only when
  // TLS is asked about: loading it costs a run that sends no mail its start time.
  m_tlsFilesGiven = true;
  for (const QString* name : {&m_root, &m_cert, &m_key})
    if (!name->isEmpty() && !FileGiven(m_certPath, *name)) m_tlsFilesGiven = false;
  // Without a private temporary folder the log stays unnamed (and unwritten) until
  // the caller names one.
  const QString temp = PrivateTempBase();
  if (!temp.isEmpty()) m_log.SetFileName(temp + QStringLiteral("SmtpLog.txt"));
}

bool TSendrix::TLSAvailable() const { return m_tlsFilesGiven && QSslSocket::supportsSsl(); }

bool TSendrix::AddExtraHeader(const QString& name, const QString& contents) {
  if (!IsValidHeaderName(name) || !IsValidHeaderValue(contents)) return false;
  for (TMailHeader& header : m_extraHeaders) {
    if (header.Name.compare(name, Qt::CaseInsensitive) == 0) {
      header.Value = contents;
      return true;
    }
  }
  m_extraHeaders << TMailHeader{name, contents};
  return true;
}

TMailContent TSendrix::Content() const {
  TMailContent content;
  content.From = From;
  content.To = ParseAddressList(Recipients);
  content.Cc = ParseAddressList(CCList);
  content.Bcc = ParseAddressList(BCCList);
  content.Subject = Subject;
  content.Body = Body;
  content.HTMLBody = HTMLBody;
  content.ContentType = ContentType;
  content.Priority = Priority;
  content.ExtraHeaders = m_extraHeaders;
  content.Attachments = Attachments.AttachedFiles;
  content.Date = QDateTime::currentDateTime();
  content.Domain = HeloName;
  return content;
}

bool TSendrix::SaveToFile(const QString& fileName) {
  TComposedMessage message;
  QString error;
  if (!ComposeMessage(Content(), false, message, error)) return false;
  QFile file(fileName);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
         file.write(message.Data) == message.Data.size() && file.flush();
}

void TSendrix::AddError(TSendErrorType type, const QString& message) {
  m_errors << TSendError{type, message};
}

std::optional<QSslConfiguration> TSendrix::TlsConfiguration() const {
  QString password = m_certPwd;
  if (OnSSLPassword && !m_key.isEmpty()) OnSSLPassword(password);
  return ClientTlsConfiguration(m_certPath, m_root, m_cert, m_key, password.toUtf8());
}

bool TSendrix::StartTlsWhereAsked(TSmtpClient& client, const QSslConfiguration& tls,
                                  bool needAuth) {
  if (m_secure != TSecTransfer::stExplicit && m_secure != TSecTransfer::stRequired) return true;
  if (client.Offers(QStringLiteral("STARTTLS"))) {
    if (client.StartTls(tls, HeloName)) return true;
    AddError(TSendErrorType::seSmtp, client.ErrorText());
    return false;
  }
  if (m_secure != TSecTransfer::stRequired && !needAuth) return true;
  // Credentials never go over a plain connection when TLS was asked for.
  AddError(TSendErrorType::seSmtp, Tr("The mail server does not offer STARTTLS"));
  m_log.Write(QStringLiteral("Error"), QStringLiteral("The server does not offer STARTTLS"));
  return false;
}

bool TSendrix::Transfer(TSmtpClient& client, const QSslConfiguration& tls) {
  auto smtpError = [&] {
    AddError(TSendErrorType::seSmtp, client.ErrorText());
    return false;
  };
  const bool implicitTls = m_secure == TSecTransfer::stImplicit;
  if (!client.Connect(Host, static_cast<quint16>(Port), implicitTls, tls)) return smtpError();
  if (OnConnected) OnConnected();
  if (!client.Hello(HeloName)) return smtpError();

  const bool needAuth = !UserId.isEmpty() && !Password.isEmpty();
  if (!StartTlsWhereAsked(client, tls, needAuth)) return false;
  if (needAuth && !client.Authenticate(UserId, Password)) return smtpError();

  TComposedMessage message;
  QString error;
  if (!ComposeMessage(Content(), client.Offers(QStringLiteral("8BITMIME")), message, error)) {
    AddError(TSendErrorType::seUnknown, error);
    return false;
  }
  if (!client.MailFrom(From.Address, message.EightBit)) return smtpError();

  int accepted = 0;
  for (const QString& list : {Recipients, CCList, BCCList}) {
    for (const TMailAddress& address : ParseAddressList(list)) {
      if (client.Recipient(address.Address)) {
        ++accepted;
        continue;
      }
      if (!client.IsConnected()) return smtpError();
      AddError(TSendErrorType::seFailedRecipient,
               address.Address.isEmpty() ? WithoutControls(client.ErrorText()) : address.Address);
      if (!ContinueOnFailedRecipient) {
        client.Reset();
        return false;
      }
    }
  }
  if (accepted == 0) {
    client.Reset();
    if (m_errors.isEmpty()) AddError(TSendErrorType::seSmtp, Tr("No recipients specified"));
    return false;
  }

  if (OnBeginSend) OnBeginSend(message.Data.size());
  const bool sent = client.Data(message.Data, [this](qint64 count) {
    if (OnSending)
      OnSending(count);
    else
      QCoreApplication::processEvents();
  });
  if (OnEndSend) OnEndSend();
  return sent || smtpError();
}

bool TSendrix::Send() {
  m_errors.clear();
  try {
    SendMessage();
  } catch (...) {
    AddError(TSendErrorType::seUnknown, kUnknownError);
  }
  return m_errors.isEmpty();
}

void TSendrix::SendMessage() {
  QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
  if (m_secure != TSecTransfer::stNone) {
    const std::optional<QSslConfiguration> config =
        TLSAvailable() ? TlsConfiguration() : std::optional<QSslConfiguration>();
    if (!config) {
      AddError(TSendErrorType::seNoSecure, kNoSslSession);
      m_log.Write(QStringLiteral("Error"), kNoSslSession);
      return;
    }
    tls = *config;
  }

  // A message that cannot be composed is refused before anything is sent.
  TComposedMessage probe;
  QString error;
  if (!ComposeMessage(Content(), false, probe, error)) {
    AddError(TSendErrorType::seUnknown, error);
    return;
  }

  TSmtpClient client(m_log, ConnectTimeout, ReadTimeout);
  Transfer(client, tls);
  const bool wasConnected = client.IsConnected();
  client.Quit();
  if (wasConnected && OnDisconnected) OnDisconnected();
}
