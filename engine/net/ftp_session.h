#pragma once
// The FTP protocol under TExtFtp: one control connection with its replies, the
// login (through a proxy when one is set), TLS on the control and data
// connections, passive and active data connections, transfers of whole streams
// and listings, and keep-alive commands while a transfer runs.
//
// Failures raise exceptions of three classes, which the client tells apart:
// EFtpConnectionError (a socket error or the server closed the connection),
// EFtpTimeout (a read ran into the time-out) and EFtpError (everything else: a
// refusing reply, a TLS failure, a malformed reply).
//
// A session belongs to one thread at a time; the copy thread may use it while the
// thread that owns the client waits. Abort() may be called from any thread.
#include <QByteArray>
#include <QElapsedTimer>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/net/ftp_settings.h"
#include "engine/net/tls_channel.h"
#include "foundation/stream_errors.h"
#include "platform/tcp_socket.h"

enum class TFtpTlsMode { None, Implicit, Required, Explicit };
enum class TFtpEncoding : std::uint8_t { feASCII = 0, fe8Bit = 1, feUtf8 = 2 };

class EFtpError : public EStreamError {
 public:
  explicit EFtpError(const QString& message, int replyCode = 0)
      : EStreamError(message), m_replyCode(replyCode) {}
  int ReplyCode() const { return m_replyCode; }

 private:
  int m_replyCode;
};
class EFtpConnectionError final : public EFtpError {
  using EFtpError::EFtpError;
};
class EFtpTimeout final : public EFtpError {
  using EFtpError::EFtpError;
};

struct TFtpReply {
  int code = 0;
  QStringList lines;  // every line as received, the code included
  // The text of the first line after the code ("Directory created.").
  QString Text() const;
  // Code, blank and first text line ("257 Directory created.").
  QString CodeText() const;
};

struct TFtpSessionSettings {
  QString host;
  std::uint16_t port = 21;
  QString username;
  QString password;
  int ipVersion = 4;
  int connectTimeoutMs = 60000;
  int readTimeoutMs = 60000;
  TFtpTlsMode tls = TFtpTlsMode::None;
  bool dataPrivate = false;  // PROT P on data connections when TLS is in use
  bool passive = true;
  bool useHost = false;          // send HOST before the login
  bool useExtendedData = false;  // EPSV/EPRT instead of PASV/PORT
  bool useMlsd = true;           // MLSD listings when the server offers MLST
  TFtpProxyParams proxy;
  bool keepAlive = false;  // NOOP on the control connection during transfers
  int keepAliveIdleMs = 30000;
  int keepAliveIntervalMs = 10000;
  int bufferSize = 0x40000;
};

// Line logger: direction '>' for what was sent, '<' for what was received.
using TFtpTrace = std::function<void(char direction, const QString& line)>;
// Transfer progress: reading (download) or writing (upload) and the byte count so far.
using TFtpWork = std::function<void(bool reading, std::int64_t count)>;

class TFtpSession final {
 public:
  TFtpSession(const TTlsContext* tls, TFtpTrace trace);
  ~TFtpSession();
  TFtpSession(const TFtpSession&) = delete;
  TFtpSession& operator=(const TFtpSession&) = delete;

  // Connects, secures the connection as settings ask, logs in and learns the
  // server's features. When TLS is asked for and cannot be set up, raises before
  // any credentials are sent. onTlsReady is called after the control handshake with
  // the server's certificate; returning false ends the connection with an EFtpError
  // before the login.
  void Connect(const TFtpSessionSettings& settings,
               const std::function<bool(const TPeerCertificate&)>& onTlsReady);
  // Sends QUIT when connected (errors ignored) and closes everything.
  void Disconnect();
  // The connection is open and the server has not closed it.
  bool Connected() const;

  // Sends a command and reads its reply (no check of the code).
  TFtpReply Command(const QString& command);
  // As Command; a reply code not in `accepted` raises EFtpError with the reply.
  TFtpReply Expect(const QString& command, std::initializer_list<int> accepted);
  // Sends the commands in one write and then reads their replies in order, so that
  // they cost one round trip; every reply is read, whatever the ones before it said
  // (a server answers a command whose predecessor failed, RNTO after a refused RNFR
  // with 503). No code is checked. A broken connection or a time-out raises as for
  // Command; LastReply is then the last reply read. A name that holds a line break
  // raises before anything is sent.
  std::vector<TFtpReply> Pipeline(const QStringList& commands);
  const TFtpReply& LastReply() const { return m_lastReply; }
  // Makes reply the one LastReply names: the one that decides the result of a
  // pipeline, which need not be the last one read.
  void SetLastReply(const TFtpReply& reply) { m_lastReply = reply; }

  // Sends command (STOR, APPE) and the whole of source from its start.
  void Store(const QString& command, QIODevice& source);
  // Sends command (RETR) and writes what comes into dest at its position.
  void Retrieve(const QString& command, QIODevice& dest);
  // Sends a listing command (MLSD, LIST) and returns what came, lines and all.
  QByteArray List(const QString& command);

  // Ends a running transfer after its current buffer (any thread).
  void Abort() { m_abort = true; }
  void ClearAbort() { m_abort = false; }
  bool Aborted() const { return m_abort; }
  void SetKeepAlive(bool on) { m_settings.keepAlive = on; }
  void SetExtendedData(bool on) { m_settings.useExtendedData = on; }
  void SetWork(TFtpWork work) { m_work = std::move(work); }

  bool TlsInUse() const { return m_controlTls != nullptr; }
  const QStringList& Features() const { return m_features; }
  // The server's greeting of the last connection.
  const TFtpReply& Greeting() const { return m_greeting; }
  bool HasFeature(const QString& name) const;
  bool CanUseMlsd() const;
  TFtpEncoding Encoding() const { return m_encoding; }
  void SetEncoding(TFtpEncoding encoding) { m_encoding = encoding; }
  QByteArray EncodeText(const QString& text) const;
  QString DecodeText(const QByteArray& bytes) const;
  const TFtpSessionSettings& Settings() const { return m_settings; }

 private:
  struct TDataConnection;
  void ConnectSocket(TTcpSocket& socket, const QString& host, std::uint16_t port);
  static QString ConnectErrorText(const QString& host, std::uint16_t port, const QString& error);
  void StartTls();
  void Login();
  void SendLine(const QString& line);
  // The bytes of one command line, traced (passwords hidden); raises for a line break.
  QByteArray CommandBytes(const QString& line);
  void WriteControl(const QByteArray& bytes);
  TFtpReply ReadReply();
  QByteArray ReadLine();
  void ReadControl();
  void Throw(TTcpSocket::TStatus status, const QString& error, const QString& context) const;
  std::unique_ptr<TDataConnection> OpenData(const QString& command);
  // The passive way: asks for a port, connects to it and starts command there.
  void OpenPassive(TDataConnection& data, const QString& command, bool extended, bool http);
  // Drops the control connection without a word to the server.
  void Close();
  void FinishData(TDataConnection& data, bool upload);
  void DrainData(TDataConnection& data);
  void KeepAlive();
  std::vector<char>& TransferBuffer();
  // After each buffer: progress report, abort test (true: stop), keep-alive.
  bool AfterBuffer(bool reading, std::int64_t total);
  void CheckTransferEnd(bool aborted, int code) const;
  int ReadFinalReplies();

  const TTlsContext* m_tlsContext;
  TFtpTrace m_trace;
  TFtpWork m_work;
  TFtpSessionSettings m_settings;
  TTcpSocket m_control;
  TTlsSessionPool m_sessions;
  std::unique_ptr<TTlsChannel> m_controlTls;
  QByteArray m_inBuffer;
  TFtpReply m_lastReply;
  TPeerCertificate m_certificate;
  QStringList m_features;
  TFtpReply m_greeting;
  TFtpEncoding m_encoding = TFtpEncoding::feUtf8;
  std::atomic<bool> m_abort{false};
  QElapsedTimer m_lastControl;
  int m_pendingNoops = 0;
  std::vector<char> m_buffer;
};
