#pragma once
// TLS for the protocol clients: a client context and a channel over a connected
// TTcpSocket.
//
// Every peer is checked against the system's CA store (SSL_CERT_FILE and
// SSL_CERT_DIR name other stores, as OpenSSL reads them) and the host name; the
// handshake itself never fails on that check, so that the caller can decide with
// the outcome in TPeerCertificate (a pinned fingerprint may accept a peer that the
// store does not know). A client certificate is optional.
//
// A context is shared by the channels of one client; a channel belongs to one
// thread at a time.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

#include "platform/tcp_socket.h"

struct ssl_ctx_st;
struct ssl_st;
struct ssl_session_st;

// The server certificate of a connection as the client saw it.
struct TPeerCertificate {
  bool present = false;
  QString subject;
  QString issuer;            // one line
  QString fingerprint;       // SHA-256, upper-case hex pairs joined by ":"
  QString md5Fingerprint;    // the same form over MD5, for pins stored in that form
  std::int32_t version = 0;  // X.509 version (3 for v3)
  QString serialNumber;      // hex pairs joined by ":"
  QDateTime notAfter;        // UTC
  bool verified = false;     // chain and host name check passed
  QString verifyError;       // why not, when not verified
};

class TTlsContext final {
 public:
  TTlsContext() = default;
  ~TTlsContext();
  TTlsContext(const TTlsContext&) = delete;
  TTlsContext& operator=(const TTlsContext&) = delete;

  // Creates the client context (TLS 1.2 and later). The client certificate and key
  // are loaded when both files exist (the key decrypted with keyPassword); a root
  // file that exists is trusted in addition to the system's store. False with a
  // reason when OpenSSL cannot make a context or a present file cannot be loaded.
  bool Init(const QString& rootFile, const QString& certFile, const QString& keyFile,
            const QByteArray& keyPassword, QString& error);
  bool IsValid() const { return m_ctx != nullptr; }
  ssl_ctx_st* Handle() const { return m_ctx; }

 private:
  ssl_ctx_st* m_ctx = nullptr;
  QByteArray m_keyPassword;
};

// A TLS session that a later channel may resume (the data connections of FTP).
class TTlsSession final {
 public:
  TTlsSession() = default;
  explicit TTlsSession(ssl_session_st* session) : m_session(session) {}
  ~TTlsSession();
  TTlsSession(const TTlsSession&) = delete;
  TTlsSession& operator=(const TTlsSession&) = delete;
  ssl_session_st* Handle() const { return m_session; }

 private:
  ssl_session_st* m_session = nullptr;
};

// Sessions the server handed out on a client's connections, newest first. A TLS 1.3
// server may accept each ticket once, so every data connection takes its own.
class TTlsSessionPool final {
 public:
  void Push(std::shared_ptr<TTlsSession> session);
  // The newest session not taken yet; empty when there is none.
  std::shared_ptr<TTlsSession> Take();
  void Clear();

 private:
  std::mutex m_mutex;
  std::deque<std::shared_ptr<TTlsSession>> m_sessions;
};

class TTlsChannel final {
 public:
  TTlsChannel() = default;
  ~TTlsChannel();
  TTlsChannel(const TTlsChannel&) = delete;
  TTlsChannel& operator=(const TTlsChannel&) = delete;

  // Runs the client handshake on socket, which must outlive the channel. host is
  // the name sent and checked; resume a session of an earlier channel to offer.
  // Sessions the server issues on this channel go to pool (when given), which must
  // outlive the channel.
  TTcpSocket::TStatus Handshake(const TTlsContext& context, TTcpSocket& socket, const QString& host,
                                const TTlsSession* resume, TTlsSessionPool* pool, QString& error);
  TTcpSocket::TStatus Read(char* buffer, std::int64_t count, std::int64_t& got, QString& error);
  TTcpSocket::TStatus Write(const char* buffer, std::int64_t count, QString& error);
  // Sends the closing alert (errors ignored).
  void Shutdown();

  TPeerCertificate PeerCertificate() const;
  // The current session for resumption; empty before the handshake.
  std::shared_ptr<TTlsSession> Session() const;

 private:
  TTcpSocket::TStatus Fail(int rc, QString& error);

  ssl_st* m_ssl = nullptr;
  TTcpSocket* m_socket = nullptr;
};
