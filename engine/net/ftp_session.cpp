/*
 * Runs an FTP session over one control connection, with a separate data connection for each
 * transfer. Connect opens the link, starts TLS where asked, logs in and sends the settings; Store,
 * Retrieve and List then go through OpenData, move the bytes by buffers and read the final reply.
 * Replies carry no mark of their command, so they must be read in the order the commands went out,
 * and a path that leaves one unread puts the connection out of step. Received bytes wait in
 * m_inBuffer, and m_sessions holds TLS sessions for later data connections.
 */
#include "engine/net/ftp_session.h"

#include <QBuffer>
#include <QRegularExpression>
#include <vector>

#include "engine/net/ftp_reply_text.h"
#include "engine/net/reply_assembler.h"
#include "engine/net/reply_line.h"
#include "platform/file_name_codec.h"

namespace {

bool IsPreliminary(int code) { return code >= 100 && code < 200; }
bool IsCompletion(int code) { return code >= 200 && code < 300; }

// Leaves out the default port: host "h" gives "h" with port 21 and "h:2121" with port 2121.
QString HostPort(const QString& host, std::uint16_t port) {
  return port == 21 ? host : host + u':' + QString::number(port);
}

}  // namespace

// The connection of one transfer. The listener serves active mode only, until the server has
// connected. The TLS channel is declared last and so destroyed first, while the socket it was set
// up on still exists.
struct TFtpSession::TDataConnection {
  TTcpSocket socket;
  TTcpSocket listener;
  std::unique_ptr<TTlsChannel> tls;

  TTcpSocket::TStatus Read(char* buffer, std::int64_t count, std::int64_t& got, QString& error) {
    return tls ? tls->Read(buffer, count, got, error) : socket.Read(buffer, count, got, error);
  }
  TTcpSocket::TStatus Write(const char* buffer, std::int64_t count, QString& error) {
    return tls ? tls->Write(buffer, count, error) : socket.Write(buffer, count, error);
  }
};

QString TFtpReply::Text() const {
  if (lines.isEmpty()) return {};
  // Drops the three-digit code and the character after it: "230 Logged in" gives "Logged in".
  return lines.first().mid(4).trimmed();
}

QString TFtpReply::CodeText() const { return QString::number(code) + u' ' + Text(); }

TFtpSession::TFtpSession(const TTlsContext* tls, TFtpTrace trace)
    : m_tlsContext(tls), m_trace(std::move(trace)) {}

TFtpSession::~TFtpSession() {
  // The channel runs on m_control, so it goes first. No QUIT is sent here; Disconnect does that.
  m_controlTls.reset();
  m_control.Close();
}

// Turns a socket status into the exception type by which callers tell a timeout and a lost link
// from other errors. It does not return, and a timeout carries a fixed text without the context.
void TFtpSession::Throw(TTcpSocket::TStatus status, const QString& error,
                        const QString& context) const {
  const QString text = context.isEmpty() ? error : context + QStringLiteral(": ") + error;
  if (status == TTcpSocket::TStatus::Timeout) throw EFtpTimeout(QStringLiteral("Read timed out"));
  if (status == TTcpSocket::TStatus::Closed || status == TTcpSocket::TStatus::Failed)
    throw EFtpConnectionError(text);
  throw EFtpError(text);
}

// Serves control and data connections alike. With an HTTP proxy the socket goes to the proxy,
// which is asked by CONNECT for a tunnel to host and port; the other proxy kinds are dealt with in
// Login.
void TFtpSession::ConnectSocket(TTcpSocket& socket, const QString& host, std::uint16_t port) {
  const TFtpProxyParams& proxy = m_settings.proxy;
  const bool http = proxy.Mode == TFtpProxyType::fpcmHttpProxyWithFtp;
  QString error;
  socket.SetTimeout(m_settings.readTimeoutMs);
  const TTcpSocket::TStatus status =
      http ? socket.Connect(proxy.Server, static_cast<std::uint16_t>(proxy.Port),
                            m_settings.ipVersion, m_settings.connectTimeoutMs, error)
           : socket.Connect(host, port, m_settings.ipVersion, m_settings.connectTimeoutMs, error);
  if (status != TTcpSocket::TStatus::Ok) {
    // A refused or unreachable server is a failure to connect, not a broken link.
    throw EFtpError(ConnectErrorText(host, port, error));
  }
  if (!http) return;
  QByteArray request = "CONNECT " + host.toUtf8() + ':' + QByteArray::number(port) +
                       " HTTP/1.1\r\nHost: " + host.toUtf8() + ':' + QByteArray::number(port) +
                       "\r\n";
  if (!proxy.Username.isEmpty())
    request += "Proxy-Authorization: Basic " +
               (proxy.Username + u':' + proxy.Password).toUtf8().toBase64() + "\r\n";
  request += "\r\n";
  if (const auto st = socket.Write(request.constData(), request.size(), error);
      st != TTcpSocket::TStatus::Ok)
    Throw(st, error, QStringLiteral("Proxy"));
  QByteArray head;
  // Reads byte by byte up to the blank line, because whatever follows it belongs to the tunnelled
  // connection and would be lost if it were read here.
  while (!head.endsWith("\r\n\r\n")) {
    char c;
    std::int64_t got = 0;
    if (const auto st = socket.Read(&c, 1, got, error); st != TTcpSocket::TStatus::Ok)
      Throw(st, error, QStringLiteral("Proxy"));
    head.append(c);
    if (head.size() > kMaxReplyLine) throw EFtpError(QStringLiteral("Invalid proxy reply"));
  }
  const QByteArray status_line = head.left(head.indexOf("\r\n"));
  const QList<QByteArray> parts = status_line.split(' ');
  // A line such as "HTTP/1.1 200 OK" splits into the version, "200" and the rest; any other status
  // ends the attempt.
  if (parts.size() < 2 || !parts[0].startsWith("HTTP/") || parts[1] != "200")
    throw EFtpError(QStringLiteral("Proxy refused the connection: ") +
                    QString::fromLatin1(status_line));
}

QString TFtpSession::ConnectErrorText(const QString& host, std::uint16_t port,
                                      const QString& error) {
  return QStringLiteral("Could not connect to %1:%2: %3").arg(host).arg(port).arg(error);
}

void TFtpSession::StartTls() {
  if (!m_tlsContext || !m_tlsContext->IsValid())
    throw EFtpError(QStringLiteral("TLS is not available"));
  auto channel = std::make_unique<TTlsChannel>();
  QString error;
  // Empties the pool first, so that OpenData resumes only sessions gathered since this handshake.
  m_sessions.Clear();
  const auto status =
      channel->Handshake(*m_tlsContext, m_control, m_settings.host, nullptr, &m_sessions, error);
  if (status != TTcpSocket::TStatus::Ok)
    throw EFtpError(QStringLiteral("TLS negotiation failed: ") + error);
  // The channel becomes a member only after the handshake has succeeded; until then m_controlTls
  // is unset and the connection counts as plain.
  m_controlTls = std::move(channel);
  m_certificate = m_controlTls->PeerCertificate();
}

// Resets what an earlier connection left behind, so one object can connect repeatedly. A step that
// fails throws.
void TFtpSession::Connect(const TFtpSessionSettings& settings,
                          const std::function<bool(const TPeerCertificate&)>& onTlsReady) {
  m_controlTls.reset();
  m_control.Close();
  m_settings = settings;
  m_inBuffer.clear();
  m_features.clear();
  m_certificate = {};
  m_encoding = TFtpEncoding::feUtf8;
  m_pendingNoops = 0;
  m_abort = false;
  const TFtpProxyParams& proxy = m_settings.proxy;
  // An HTTP proxy is left out because ConnectSocket needs the real host as the tunnel's target.
  // With the other kinds the control connection ends at the proxy, and Login names the real
  // server.
  const bool viaProxy =
      proxy.Mode != TFtpProxyType::fpcmNone && proxy.Mode != TFtpProxyType::fpcmHttpProxyWithFtp;
  if (viaProxy)
    ConnectSocket(m_control, proxy.Server, static_cast<std::uint16_t>(proxy.Port));
  else
    ConnectSocket(m_control, m_settings.host, m_settings.port);
  m_lastControl.start();

  // Implicit TLS starts before the greeting, which then arrives encrypted; the explicit modes read
  // the greeting first and switch after AUTH TLS.
  if (m_settings.tls == TFtpTlsMode::Implicit) StartTls();
  m_greeting = ReadReply();
  if (m_greeting.code != 220) throw EFtpError(m_greeting.CodeText(), m_greeting.code);
  if (m_settings.tls == TFtpTlsMode::Explicit || m_settings.tls == TFtpTlsMode::Required) {
    const TFtpReply auth = Command(QStringLiteral("AUTH TLS"));
    // Both explicit modes insist on 234, so the login does not go on in plain text when the server
    // declines.
    if (auth.code != 234)
      throw EFtpError(QStringLiteral("The server does not offer TLS: ") + auth.CodeText(),
                      auth.code);
    StartTls();
  }
  // The caller judges the certificate before the login, so a rejected server receives no user name
  // or password.
  if (m_controlTls && onTlsReady && !onTlsReady(m_certificate))
    throw EFtpError(QStringLiteral("Server certificate rejected"));
  // The reply is read but not judged: a server that does not know HOST can still be logged in to.
  if (m_settings.useHost) Command(QStringLiteral("HOST ") + m_settings.host);
  Login();

  // The settings after the login depend on nothing the server says to them, so they
  // go out in one write and cost one round trip.
  QStringList start{QStringLiteral("FEAT")};
  // PBSZ has to come before PROT. PROT P asks for encrypted data connections and must go with the
  // same condition that makes OpenData start TLS on them.
  if (m_controlTls && m_settings.dataPrivate)
    start << QStringLiteral("PBSZ 0") << QStringLiteral("PROT P");
  start << QStringLiteral("TYPE I");
  const std::vector<TFtpReply> replies = Pipeline(start);
  const TFtpReply& feat = replies.front();
  // The first and last lines only frame the reply; the features stand between them. A server that
  // refuses FEAT just leaves the list empty.
  if (feat.code == 211)
    for (qsizetype i = 1; i + 1 < feat.lines.size(); ++i) m_features << feat.lines[i].trimmed();
  m_encoding = HasFeature(QStringLiteral("UTF8")) ? TFtpEncoding::feUtf8 : TFtpEncoding::fe8Bit;
  // Starts behind the FEAT reply, which may fail, while the others must be 200. Pipeline has read
  // all replies by now, so m_lastReply is set back to the one that failed.
  for (std::size_t i = 1; i < replies.size(); ++i) {
    if (replies[i].code == 200) continue;
    m_lastReply = replies[i];
    throw EFtpError(replies[i].CodeText(), replies[i].code);
  }
}

// Each proxy kind wants the real server, the user and its own credentials in another place; the
// cases differ only in that. Port 21 is left out of the target.
void TFtpSession::Login() {
  const TFtpProxyParams& proxy = m_settings.proxy;
  const QString target = HostPort(m_settings.host, m_settings.port);
  // A server may accept the user at once with 230, and then no PASS is sent. 331 and 332 lead to
  // PASS, and a 332 after that to ACCT if there is an account; only 230 and 202 count as logged
  // in.
  auto login = [this](const QString& user, const QString& pass, const QString& account) {
    TFtpReply reply = Command(QStringLiteral("USER ") + user);
    if (reply.code == 331 || reply.code == 332) reply = Command(QStringLiteral("PASS ") + pass);
    if (reply.code == 332 && !account.isEmpty()) reply = Command(QStringLiteral("ACCT ") + account);
    if (reply.code != 230 && reply.code != 202) throw EFtpError(reply.CodeText(), reply.code);
  };
  auto proxyLogin = [&] {
    if (!proxy.Username.isEmpty()) login(proxy.Username, proxy.Password, {});
  };
  const QString& user = m_settings.username;
  const QString& pass = m_settings.password;
  switch (proxy.Mode) {
    case TFtpProxyType::fpcmNone:
    case TFtpProxyType::fpcmHttpProxyWithFtp:
      login(user, pass, {});
      break;
    case TFtpProxyType::fpcmUserSite:
      proxyLogin();
      // User "u" on host "h" with port 2121 is sent as "USER u@h:2121".
      login(user + u'@' + target, pass, {});
      break;
    case TFtpProxyType::fpcmSite:
      proxyLogin();
      Expect(QStringLiteral("SITE ") + target, {200, 220, 230, 331});
      login(user, pass, {});
      break;
    case TFtpProxyType::fpcmOpen:
      proxyLogin();
      Expect(QStringLiteral("OPEN ") + target, {200, 220, 230, 331});
      login(user, pass, {});
      break;
    case TFtpProxyType::fpcmUserPass:
      // Both logins travel in one pair: USER carries user, proxy user and target, PASS the two
      // passwords, joined by "@".
      login(user + u'@' + proxy.Username + u'@' + target, pass + u'@' + proxy.Password, {});
      break;
    case TFtpProxyType::fpcmTransparent:
      proxyLogin();
      login(user, pass, {});
      break;
    case TFtpProxyType::fpcmUserHostFireWallID:
      // The proxy's password goes in as the account, so it is sent only when the proxy asks for it
      // with 332.
      login(user + u'@' + target + u' ' + proxy.Username, pass, proxy.Password);
      break;
    case TFtpProxyType::fpcmNovellBorder:
      login(user + u'@' + target, pass + u'@' + proxy.Password, {});
      break;
    case TFtpProxyType::fpcmCustomProxy:
      throw EFtpError(QStringLiteral("The custom proxy login is not supported"));
  }
}

void TFtpSession::Disconnect() {
  if (m_control.IsOpen() && !m_control.PeerClosed()) {
    // A failing QUIT is swallowed, since the connection is closed below in any case.
    try {
      m_control.SetTimeout(std::min(m_settings.readTimeoutMs, 5000));
      Command(QStringLiteral("QUIT"));
    } catch (const EFtpError&) {
    }
  }
  if (m_controlTls) m_controlTls->Shutdown();
  Close();
}

void TFtpSession::Close() {
  m_controlTls.reset();
  m_control.Close();
  // Unread bytes go too, so that none is taken for a reply later.
  m_inBuffer.clear();
}

bool TFtpSession::Connected() const { return m_control.IsOpen() && !m_control.PeerClosed(); }

bool TFtpSession::HasFeature(const QString& name) const {
  for (const QString& line : m_features) {
    // Only the first word counts, so "MLST type*;size*;" answers to MLST.
    const QString word = line.section(u' ', 0, 0);
    if (word.compare(name, Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}

bool TFtpSession::CanUseMlsd() const {
  // Servers announce MLSD through the MLST line of their features, so that is the name to look
  // for.
  return m_settings.useMlsd && HasFeature(QStringLiteral("MLST"));
}

QByteArray TFtpSession::EncodeText(const QString& text) const {
  if (m_encoding != TFtpEncoding::feASCII) return EncodeFileName(text);
  QByteArray bytes;
  bytes.reserve(text.size());
  // Each UTF-16 unit from 128 up becomes one "?", so a character made of two units gives two.
  for (const QChar c : text) bytes.append(c.unicode() < 128 ? static_cast<char>(c.unicode()) : '?');
  return bytes;
}

QString TFtpSession::DecodeText(const QByteArray& bytes) const {
  return m_encoding == TFtpEncoding::feASCII ? QString::fromLatin1(bytes) : DecodeFileName(bytes);
}

// Makes the bytes of one command and traces it. A line break inside a name would end the command
// early and the server would take the rest for another one, so such a line is refused before it is
// traced or sent.
QByteArray TFtpSession::CommandBytes(const QString& line) {
  if (line.contains(u'\r') || line.contains(u'\n') || line.contains(QChar(0)))
    throw EFtpError(QStringLiteral("A name holds a line break or a null character"));
  if (m_trace) {
    const QString verb = line.section(u' ', 0, 0).toUpper();
    // Passwords and accounts reach the trace only as "PASS ****" and "ACCT ****".
    m_trace('>', verb == u"PASS" || verb == u"ACCT" ? verb + QStringLiteral(" ****") : line);
  }
  return EncodeText(line) + "\r\n";
}

void TFtpSession::WriteControl(const QByteArray& bytes) {
  QString error;
  const auto status = m_controlTls ? m_controlTls->Write(bytes.constData(), bytes.size(), error)
                                   : m_control.Write(bytes.constData(), bytes.size(), error);
  if (status != TTcpSocket::TStatus::Ok) Throw(status, error, {});
  // KeepAlive measures its waiting time from the last write on the control connection.
  m_lastControl.restart();
}

void TFtpSession::SendLine(const QString& line) { WriteControl(CommandBytes(line)); }

// Appends whatever has arrived, up to 4096 bytes. That may be part of a line or several replies at
// once; ReadLine does the cutting.
void TFtpSession::ReadControl() {
  char buffer[4096];
  std::int64_t got = 0;
  QString error;
  if (!m_control.IsOpen()) throw EFtpConnectionError(QStringLiteral("Not connected."));
  m_control.SetTimeout(m_settings.readTimeoutMs);
  const auto status = m_controlTls ? m_controlTls->Read(buffer, sizeof buffer, got, error)
                                   : m_control.Read(buffer, sizeof buffer, got, error);
  if (status != TTcpSocket::TStatus::Ok) Throw(status, error, {});
  m_inBuffer.append(buffer, got);
}

// Takes one line without its LF or CRLF and leaves the bytes behind it for the next call, since
// the replies to pipelined commands may arrive together.
QByteArray TFtpSession::ReadLine() {
  for (;;) {
    const qsizetype nl = m_inBuffer.indexOf('\n');
    if (nl >= 0) {
      QByteArray line = m_inBuffer.left(nl);
      m_inBuffer.remove(0, nl + 1);
      if (line.endsWith('\r')) line.chop(1);
      return line;
    }
    // Reached only while no line end has come, so a server that sends none cannot make the buffer
    // grow without limit.
    if (m_inBuffer.size() > kMaxReplyLine) throw EFtpError(QStringLiteral("Reply line too long"));
    ReadControl();
  }
}

// Feeds lines to the assembler until a reply, of one line or many, is complete. m_lastReply
// changes only then, so a broken reply leaves the previous one in place.
TFtpReply TFtpSession::ReadReply() {
  TReplyAssembler assembler(TReplyGrammar::Ftp);
  for (;;) {
    const QString line = DecodeText(ReadLine());
    if (m_trace) m_trace('<', line);
    switch (assembler.Add(line)) {
      case TReplyAssembler::TState::More:
        continue;
      case TReplyAssembler::TState::Done:
        m_lastReply = TFtpReply{assembler.Code(), assembler.Lines()};
        return m_lastReply;
      case TReplyAssembler::TState::Invalid:
        throw EFtpError(QStringLiteral("Invalid reply: ") + line);
      case TReplyAssembler::TState::TooLong:
        throw EFtpError(QStringLiteral("Reply too long"));
    }
  }
}

TFtpReply TFtpSession::Command(const QString& command) {
  SendLine(command);
  return ReadReply();
}

// Sends all commands in one write and returns their replies in the same order. The codes are not
// judged here, so one refusal does not leave later replies unread.
std::vector<TFtpReply> TFtpSession::Pipeline(const QStringList& commands) {
  // Every line is made before the first is sent: a refused name never leaves the
  // server with half of a sequence.
  QByteArray bytes;
  for (const QString& line : commands) bytes += CommandBytes(line);
  WriteControl(bytes);
  std::vector<TFtpReply> replies;
  replies.reserve(static_cast<size_t>(commands.size()));
  for (qsizetype i = 0; i < commands.size(); ++i) replies.push_back(ReadReply());
  return replies;
}

TFtpReply TFtpSession::Expect(const QString& command, std::initializer_list<int> accepted) {
  TFtpReply reply = Command(command);
  for (int code : accepted)
    if (reply.code == code) return reply;
  // The refused command's reply has been read in full, so the connection is still usable for the
  // next command.
  throw EFtpError(reply.CodeText(), reply.code);
}

// Returns when the server has answered the command with a 1xx reply and the data connection
// stands, with TLS if data is private. In passive mode the client connects, in active mode it
// listens. An HTTP tunnel only leads outwards, so it forces passive mode.
std::unique_ptr<TFtpSession::TDataConnection> TFtpSession::OpenData(const QString& command) {
  auto data = std::make_unique<TDataConnection>();
  const bool http = m_settings.proxy.Mode == TFtpProxyType::fpcmHttpProxyWithFtp;
  const bool extended = m_settings.useExtendedData || m_settings.ipVersion == 6;
  if (m_settings.passive || http) {
    OpenPassive(*data, command, extended, http);
  } else {
    QString error;
    // The listener must be open before the server is told its port.
    if (data->listener.Listen(m_control.LocalAddress(), error) != TTcpSocket::TStatus::Ok)
      throw EFtpError(error);
    const QString address = m_control.LocalAddress();
    const std::uint16_t port = data->listener.LocalPort();
    if (extended) {
      // EPRT names the address family by number, 1 for IPv4 and 2 for IPv6.
      Expect(QStringLiteral("EPRT |%1|%2|%3|")
                 .arg(m_control.IpVersion() == 6 ? 2 : 1)
                 .arg(address)
                 .arg(port),
             {200});
    } else {
      Expect(QStringLiteral("PORT %1,%2,%3")
                 .arg(QString(address).replace(u'.', u','))
                 .arg(port >> 8)
                 .arg(port & 0xFF),
             {200});
    }
    const TFtpReply reply = Command(command);
    if (!IsPreliminary(reply.code)) throw EFtpError(reply.CodeText(), reply.code);
    const auto status = data->listener.Accept(data->socket, m_settings.connectTimeoutMs, error);
    if (status != TTcpSocket::TStatus::Ok)
      throw EFtpError(QStringLiteral("Data connection not opened: ") + error, 425);
    data->listener.Close();
  }
  data->socket.SetTimeout(m_settings.readTimeoutMs);
  if (m_controlTls && m_settings.dataPrivate) {
    // The data connection resumes the control connection's session: servers use that
    // to know that both come from the same client.
    std::shared_ptr<TTlsSession> session = m_sessions.Take();
    // When the pool has nothing to offer, the session of the control connection itself is used.
    if (!session) session = m_controlTls->Session();
    data->tls = std::make_unique<TTlsChannel>();
    QString error;
    if (data->tls->Handshake(*m_tlsContext, data->socket, m_settings.host, session.get(),
                             &m_sessions, error) != TTcpSocket::TStatus::Ok)
      throw EFtpError(QStringLiteral("TLS negotiation on the data connection failed: ") + error);
  }
  m_pendingNoops = 0;
  return data;
}

// One write, two replies: that of EPSV or PASV and that of the transfer command. Each way out must
// read both or close the control connection.
void TFtpSession::OpenPassive(TDataConnection& data, const QString& command, bool extended,
                              bool http) {
  // The transfer command goes out with the request for the port, so that the two cost
  // one round trip: the server keeps the command until the data connection is there.
  const QString ask = extended ? QStringLiteral("EPSV") : QStringLiteral("PASV");
  WriteControl(CommandBytes(ask) + CommandBytes(command));
  const TFtpReply passive = ReadReply();
  const std::optional<std::uint16_t> port = passive.code == (extended ? 229 : 227)
                                                ? PassivePort(passive.lines.join(u' '), extended)
                                                : std::nullopt;
  if (passive.code != (extended ? 229 : 227)) {
    // Without a port the server refuses the command at once; its reply is read so that
    // the next command gets its own.
    ReadReply();
    // The second read has replaced m_lastReply, so the refusal that matters is put back.
    m_lastReply = passive;
    throw EFtpError(passive.CodeText(), passive.code);
  }
  // The data connection goes to the host of the control connection, never to an
  // address the reply names: a server cannot point the client elsewhere.
  const QString host = http ? m_settings.host : m_control.PeerAddress();
  try {
    if (!port) throw EFtpError(u"Invalid "_qs + ask + u" reply: "_qs + passive.CodeText());
    ConnectSocket(data.socket, host, *port);
  } catch (const EFtpError& e) {
    // The server waits for a data connection with the command (or has gone, and its
    // port with it): the control connection is out of step and goes, so that nothing is
    // read as the reply of another command, and the caller repairs it as a lost one.
    Close();
    throw EFtpConnectionError(e.Message());
  }
  // Read only after connecting, because the server may hold this reply back until the data
  // connection is there.
  const TFtpReply reply = ReadReply();
  if (!IsPreliminary(reply.code)) throw EFtpError(reply.CodeText(), reply.code);
}

void TFtpSession::FinishData(TDataConnection& data, bool upload) {
  // After an upload the end of the data is signalled without closing: a close with
  // unread data (such as TLS session tickets) would reset the connection and could
  // cost the server the last part of the file. The caller closes after the reply.
  if (!upload) return;
  // The closing alert has to be written before the socket's sending side is shut.
  if (data.tls) data.tls->Shutdown();
  data.socket.ShutdownWrite();
}

void TFtpSession::DrainData(TDataConnection& data) {
  // Reads what the server sent on an upload's connection up to its end, so that
  // session tickets issued on it reach the pool for the next data connection.
  if (!data.tls) return;
  // The upload's reply is already in, so the wait is kept short: at most one second per read and
  // 64 reads of 4096 bytes, 256 KiB in all. An error merely ends the loop.
  data.socket.SetTimeout(std::min(m_settings.readTimeoutMs, 1000));
  char buffer[4096];
  std::int64_t got = 0;
  QString error;
  for (int i = 0; i < 64; ++i)
    if (data.tls->Read(buffer, sizeof buffer, got, error) != TTcpSocket::TStatus::Ok) break;
}

// Keeps the control connection from idling out during a long transfer. The first NOOP waits for
// the idle time, later ones for the interval. Their replies are not awaited here but counted for
// ReadFinalReplies.
void TFtpSession::KeepAlive() {
  if (!m_settings.keepAlive) return;
  const int wait =
      m_pendingNoops == 0 ? m_settings.keepAliveIdleMs : m_settings.keepAliveIntervalMs;
  if (m_lastControl.elapsed() < wait) return;
  SendLine(QStringLiteral("NOOP"));
  ++m_pendingNoops;
}

int TFtpSession::ReadFinalReplies() {
  // Replies to keep-alive commands come before or after the transfer's own reply;
  // the transfer's is the one that is not the plain 200 of a NOOP.
  TFtpReply result;
  // With two NOOPs pending three replies are read: 200, 226, 200 gives 226. If all are 200, the
  // first one stands.
  for (int i = 0; i <= m_pendingNoops; ++i) {
    TFtpReply reply = ReadReply();
    if (result.code == 0 || reply.code != 200) result = reply;
  }
  m_pendingNoops = 0;
  // ReadReply has left the last reply read here, perhaps that of a NOOP; CheckTransferEnd needs
  // the transfer's own for its message.
  m_lastReply = result;
  return result.code;
}

std::vector<char>& TFtpSession::TransferBuffer() {
  // The buffer is a member and is reused by the next transfer; a setting below 4096 is raised to
  // that.
  m_buffer.resize(static_cast<size_t>(std::max(m_settings.bufferSize, 4096)));
  return m_buffer;
}

// Runs after each buffer and returns true when the transfer is to stop. The callback comes first,
// so an abort set during it takes effect at once, without another NOOP.
bool TFtpSession::AfterBuffer(bool reading, std::int64_t total) {
  if (m_work) m_work(reading, total);
  if (m_abort) return true;
  KeepAlive();
  return false;
}

// An abort is reported even when the server answered with success, as it does for an upload that
// was merely cut short.
void TFtpSession::CheckTransferEnd(bool aborted, int code) const {
  if (aborted) throw EFtpError(QStringLiteral("Transfer aborted"), code);
  if (!IsCompletion(code)) throw EFtpError(m_lastReply.CodeText(), code);
}

void TFtpSession::Store(const QString& command, QIODevice& source) {
  // Tested before OpenData, so a source that cannot be rewound costs no command and no data
  // connection.
  if (!source.seek(0)) throw EFtpError(QStringLiteral("Cannot read the source"));
  auto data = OpenData(command);
  std::vector<char>& buffer = TransferBuffer();
  std::int64_t total = 0;
  QString error;
  bool aborted = false;
  bool unreadable = false;
  for (;;) {
    const qint64 n = source.read(buffer.data(), static_cast<qint64>(buffer.size()));
    // A source that fails midway ends the transfer as a whole, so that the server's
    // reply to it is read here and the next command gets its own reply.
    if ((unreadable = n < 0) || n == 0) break;
    if (const auto status = data->Write(buffer.data(), n, error); status != TTcpSocket::TStatus::Ok)
      Throw(status, error, {});
    total += n;
    // An aborted upload leaves the loop like a finished one: the server sees a normal end of data
    // after fewer bytes.
    if ((aborted = AfterBuffer(false, total))) break;
  }
  FinishData(*data, true);
  // The order matters: the server replies once it has seen the end of the data, and the connection
  // is freed only after that reply and the leftover tickets have been read.
  const int code = ReadFinalReplies();
  DrainData(*data);
  data.reset();
  // Comes before the check of the reply, because the server may well report success for the
  // shortened file.
  if (unreadable)
    throw EFtpError(QStringLiteral("Cannot read the source: ") + source.errorString());
  CheckTransferEnd(aborted, code);
}

void TFtpSession::Retrieve(const QString& command, QIODevice& dest) {
  auto data = OpenData(command);
  std::vector<char>& buffer = TransferBuffer();
  std::int64_t total = 0;
  QString error;
  bool aborted = false;
  for (;;) {
    std::int64_t got = 0;
    const auto status =
        data->Read(buffer.data(), static_cast<std::int64_t>(buffer.size()), got, error);
    // FTP marks the end of a download by closing the data connection, so this is the normal way
    // out.
    if (status == TTcpSocket::TStatus::Closed) {
      // A channel freed without its closing alert would spoil the sessions issued on
      // it for later data connections.
      if (data->tls) data->tls->Shutdown();
      break;
    }
    if (status != TTcpSocket::TStatus::Ok) Throw(status, error, {});
    if (dest.write(buffer.data(), got) != got)
      throw EFtpError(QStringLiteral("Cannot write the destination: ") + dest.errorString());
    total += got;
    if ((aborted = AfterBuffer(true, total))) break;
  }
  // Closing comes before reading the reply: after an abort the server may still be sending, and
  // the close makes it stop and answer. The reply is read in both cases, so the next command gets
  // its own.
  data.reset();
  CheckTransferEnd(aborted, ReadFinalReplies());
}

// A listing is a download into memory; the bytes come back undecoded.
QByteArray TFtpSession::List(const QString& command) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // The callback is taken out meanwhile, so a listing does not show up as file progress, and it is
  // put back on success and on failure. An abort still works, since AfterBuffer checks it without
  // a callback.
  const TFtpWork work = std::exchange(m_work, nullptr);
  try {
    Retrieve(command, buffer);
  } catch (...) {
    m_work = work;
    throw;
  }
  m_work = work;
  return bytes;
}
