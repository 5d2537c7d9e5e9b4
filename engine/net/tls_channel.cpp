/*
 * Wraps OpenSSL for client connections. A context holds the settings and certificates; a channel
 * creates its SSL object from it in the handshake, and reads and writes then go through that
 * object, with failures translated to socket statuses in one place. Sessions issued by the server
 * arrive through a callback and land in a mutex-guarded pool, from which a later handshake can
 * take one to resume. Verification runs but does not stop the handshake, so the caller must look
 * at the peer certificate's outcome before relying on the peer.
 */
#include "engine/net/tls_channel.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <QFileInfo>
#include <cerrno>
#include <cstring>

namespace {

QString OpenSslErrors() {
  QStringList texts;
  // ERR_get_error() removes each entry it returns, oldest first, so this thread's error queue is
  // empty afterwards.
  while (const unsigned long e = ERR_get_error()) {
    char buf[256];
    ERR_error_string_n(e, buf, sizeof buf);
    texts << QString::fromLatin1(buf);
  }
  return texts.join(QStringLiteral("; "));
}

// Two upper-case digits per byte: the bytes 10 and 255 give "0A:FF".
QString HexPairs(const unsigned char* data, unsigned len) {
  QStringList pairs;
  for (unsigned i = 0; i < len; ++i)
    pairs << QStringLiteral("%1").arg(data[i], 2, 16, QLatin1Char('0')).toUpper();
  return pairs.join(u':');
}

QString Digest(X509* cert, const EVP_MD* md) {
  unsigned char buf[EVP_MAX_MD_SIZE];
  unsigned len = 0;
  if (X509_digest(cert, md, buf, &len) != 1) return {};
  return HexPairs(buf, len);
}

QString NameLine(X509_NAME* name) {
  BIO* bio = BIO_new(BIO_s_mem());
  // Without ASN1_STRFLGS_ESC_MSB, bytes above 127 are not escaped, so non-ASCII names come through
  // as UTF-8.
  X509_NAME_print_ex(bio, name, 0, XN_FLAG_ONELINE & ~ASN1_STRFLGS_ESC_MSB);
  char* data = nullptr;
  const long len = BIO_get_mem_data(bio, &data);
  QString text = QString::fromUtf8(data, len);
  BIO_free(bio);
  return text;
}

// Called by OpenSSL when the server issues a session, which under TLS 1.3 can happen during a
// later read. Returning 1 takes over the reference, which TTlsSession frees; returning 0 leaves it
// with OpenSSL.
int NewSessionCallback(SSL* ssl, SSL_SESSION* session) {
  auto* pool = static_cast<TTlsSessionPool*>(SSL_get_app_data(ssl));
  if (!pool) return 0;
  pool->Push(std::make_shared<TTlsSession>(session));
  return 1;  // the pool keeps the reference
}

int PasswordCallback(char* buf, int size, int, void* user) {
  const auto* password = static_cast<const QByteArray*>(user);
  // OpenSSL takes the length from the return value, so no terminating zero is needed; a password
  // longer than its buffer is cut.
  const int n = std::min<int>(size, password->size());
  std::memcpy(buf, password->constData(), n);
  return n;
}

}  // namespace

TTlsContext::~TTlsContext() {
  if (m_ctx) SSL_CTX_free(m_ctx);
}

bool TTlsContext::Init(const QString& rootFile, const QString& certFile, const QString& keyFile,
                       const QByteArray& keyPassword, QString& error) {
  // A second call keeps the existing context and ignores the new arguments.
  if (m_ctx) return true;
  SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
  if (!ctx) {
    error = OpenSslErrors();
    return false;
  }
  SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
  // Servers often end a data connection without the closing alert; the reply on the
  // protected control connection tells whether the transfer was complete.
  SSL_CTX_set_options(ctx, SSL_OP_IGNORE_UNEXPECTED_EOF);
  // For a client, SSL_VERIFY_NONE still checks the chain but lets the handshake go on;
  // PeerCertificate() reports the result.
  SSL_CTX_set_verify(ctx, SSL_VERIFY_NONE, nullptr);
  SSL_CTX_set_default_verify_paths(ctx);
  // Sessions are kept by the client itself for its data connections.
  SSL_CTX_set_session_cache_mode(ctx, SSL_SESS_CACHE_CLIENT | SSL_SESS_CACHE_NO_INTERNAL_STORE);
  SSL_CTX_sess_set_new_cb(ctx, NewSessionCallback);
  // OpenSSL keeps only the pointer to the password, so it must point to a member that lives as
  // long as the context. The callback has to be set before the key file is loaded below.
  m_keyPassword = keyPassword;
  SSL_CTX_set_default_passwd_cb(ctx, PasswordCallback);
  SSL_CTX_set_default_passwd_cb_userdata(ctx, &m_keyPassword);
  bool ok = true;
  if (!rootFile.isEmpty() && QFileInfo::exists(rootFile))
    ok = SSL_CTX_load_verify_locations(ctx, rootFile.toLocal8Bit().constData(), nullptr) == 1;
  if (ok && !certFile.isEmpty() && !keyFile.isEmpty() && QFileInfo::exists(certFile) &&
      QFileInfo::exists(keyFile)) {
    ok = SSL_CTX_use_certificate_chain_file(ctx, certFile.toLocal8Bit().constData()) == 1 &&
         SSL_CTX_use_PrivateKey_file(ctx, keyFile.toLocal8Bit().constData(), SSL_FILETYPE_PEM) ==
             1 &&
         SSL_CTX_check_private_key(ctx) == 1;
  }
  // m_ctx is still null here, so Init() can be tried again after a failure.
  if (!ok) {
    error = OpenSslErrors();
    SSL_CTX_free(ctx);
    return false;
  }
  m_ctx = ctx;
  return true;
}

TTlsSession::~TTlsSession() {
  if (m_session) SSL_SESSION_free(m_session);
}

void TTlsSessionPool::Push(std::shared_ptr<TTlsSession> session) {
  std::lock_guard lock(m_mutex);
  m_sessions.push_front(std::move(session));
  // A 17th session pushes out the oldest, which bounds the pool when sessions are issued faster
  // than they are taken.
  if (m_sessions.size() > 16) m_sessions.pop_back();
}

std::shared_ptr<TTlsSession> TTlsSessionPool::Take() {
  std::lock_guard lock(m_mutex);
  if (m_sessions.empty()) return {};
  auto session = std::move(m_sessions.front());
  m_sessions.pop_front();
  return session;
}

void TTlsSessionPool::Clear() {
  std::lock_guard lock(m_mutex);
  m_sessions.clear();
}

TTlsChannel::~TTlsChannel() {
  if (m_ssl) SSL_free(m_ssl);
}

// Turns the result of a failed SSL call into a status and a message. It must run right after that
// call on the same thread, because SSL_get_error() looks at the thread's error queue and errno is
// read here too.
TTcpSocket::TStatus TTlsChannel::Fail(int rc, QString& error) {
  const int err = SSL_get_error(m_ssl, rc);
  const int sysErr = errno;
  switch (err) {
    case SSL_ERROR_ZERO_RETURN:
      error = QStringLiteral("Connection closed gracefully.");
      return TTcpSocket::TStatus::Closed;
    // The socket could make no progress; this is reported as a timeout and not retried here.
    case SSL_ERROR_WANT_READ:
    case SSL_ERROR_WANT_WRITE:
      ERR_clear_error();
      error = QString::fromLocal8Bit(std::strerror(ETIMEDOUT));
      return TTcpSocket::TStatus::Timeout;
    case SSL_ERROR_SYSCALL: {
      const QString ssl = OpenSslErrors();
      if (sysErr == EAGAIN || sysErr == EWOULDBLOCK) {
        error = QString::fromLocal8Bit(std::strerror(ETIMEDOUT));
        return TTcpSocket::TStatus::Timeout;
      }
      // No queued error and no errno means that the stream simply ended.
      if (ssl.isEmpty() && sysErr == 0) {
        error = QStringLiteral("Connection closed gracefully.");
        return TTcpSocket::TStatus::Closed;
      }
      error = !ssl.isEmpty() ? ssl : QString::fromLocal8Bit(std::strerror(sysErr));
      return TTcpSocket::TStatus::Failed;
    }
    default:
      error = OpenSslErrors();
      if (error.isEmpty()) error = QStringLiteral("TLS error %1").arg(err);
      return TTcpSocket::TStatus::Failed;
  }
}

TTcpSocket::TStatus TTlsChannel::Handshake(const TTlsContext& context, TTcpSocket& socket,
                                           const QString& host, const TTlsSession* resume,
                                           TTlsSessionPool* pool, QString& error) {
  if (m_ssl) SSL_free(m_ssl);
  // Entries left over from earlier OpenSSL calls on this thread would make SSL_get_error()
  // misjudge the result of SSL_connect().
  ERR_clear_error();
  m_socket = &socket;
  m_ssl = SSL_new(context.Handle());
  if (!m_ssl) {
    error = OpenSslErrors();
    return TTcpSocket::TStatus::Failed;
  }
  // The descriptor stays owned by the socket; SSL_free() does not close it.
  SSL_set_fd(m_ssl, socket.Handle());
  // Set before connecting, because NewSessionCallback may already run during the handshake.
  SSL_set_app_data(m_ssl, pool);
  const QByteArray name = host.toUtf8();
  X509_VERIFY_PARAM* param = SSL_get0_param(m_ssl);
  if (X509_VERIFY_PARAM_set1_ip_asc(param, name.constData()) != 1) {
    ERR_clear_error();
    SSL_set_tlsext_host_name(m_ssl, name.constData());
    SSL_set1_host(m_ssl, name.constData());
  }
  // This is only an offer: a server that declines it carries out a full handshake.
  if (resume && resume->Handle()) SSL_set_session(m_ssl, resume->Handle());
  const int rc = SSL_connect(m_ssl);
  if (rc != 1) {
    // Fail() needs m_ssl, so the object is freed only afterwards. A peer that closes during the
    // handshake counts as Failed, not Closed.
    const TTcpSocket::TStatus status = Fail(rc, error);
    SSL_free(m_ssl);
    m_ssl = nullptr;
    return status == TTcpSocket::TStatus::Timeout ? status : TTcpSocket::TStatus::Failed;
  }
  return TTcpSocket::TStatus::Ok;
}

TTcpSocket::TStatus TTlsChannel::Read(char* buffer, std::int64_t count, std::int64_t& got,
                                      QString& error) {
  got = 0;
  size_t n = 0;
  // Fail() tells an ended stream from a system error by errno, so a value left by an earlier call
  // must not remain.
  errno = 0;
  const int rc = SSL_read_ex(m_ssl, buffer, static_cast<size_t>(count), &n);
  if (rc == 1) {
    got = static_cast<std::int64_t>(n);
    return TTcpSocket::TStatus::Ok;
  }
  return Fail(rc, error);
}

// Ok means that all bytes were accepted. On failure the caller does not learn how many went out
// before.
TTcpSocket::TStatus TTlsChannel::Write(const char* buffer, std::int64_t count, QString& error) {
  while (count > 0) {
    size_t n = 0;
    errno = 0;
    const int rc = SSL_write_ex(m_ssl, buffer, static_cast<size_t>(count), &n);
    if (rc != 1) return Fail(rc, error);
    buffer += n;
    count -= static_cast<std::int64_t>(n);
  }
  return TTcpSocket::TStatus::Ok;
}

void TTlsChannel::Shutdown() {
  // One call sends the alert without waiting for the peer's; the queue is then cleared so that
  // later calls do not see its errors.
  if (m_ssl) SSL_shutdown(m_ssl);
  ERR_clear_error();
}

TPeerCertificate TTlsChannel::PeerCertificate() const {
  TPeerCertificate info;
  if (!m_ssl) return info;
  // This call adds a reference, which X509_free() below releases.
  X509* cert = SSL_get1_peer_certificate(m_ssl);
  if (!cert) return info;
  info.present = true;
  info.subject = NameLine(X509_get_subject_name(cert));
  info.issuer = NameLine(X509_get_issuer_name(cert));
  info.fingerprint = Digest(cert, EVP_sha256());
  info.md5Fingerprint = Digest(cert, EVP_md5());
  // The encoded version counts from zero, so a stored 2 is shown as 3.
  info.version = static_cast<std::int32_t>(X509_get_version(cert)) + 1;
  if (const ASN1_INTEGER* serial = X509_get0_serialNumber(cert))
    info.serialNumber = HexPairs(serial->data, static_cast<unsigned>(serial->length));
  tm when{};
  if (ASN1_TIME_to_tm(X509_get0_notAfter(cert), &when) == 1)
    info.notAfter = QDateTime(QDate(when.tm_year + 1900, when.tm_mon + 1, when.tm_mday),
                              QTime(when.tm_hour, when.tm_min, when.tm_sec), Qt::UTC);
  const long result = SSL_get_verify_result(m_ssl);
  info.verified = result == X509_V_OK;
  if (!info.verified) info.verifyError = QString::fromLatin1(X509_verify_cert_error_string(result));
  X509_free(cert);
  return info;
}

std::shared_ptr<TTlsSession> TTlsChannel::Session() const {
  // SSL_get1_session() adds a reference that the wrapper then owns. Without a connection the
  // pointer returned is not null but its Handle() is, which Handshake() checks for.
  return std::make_shared<TTlsSession>(m_ssl ? SSL_get1_session(m_ssl) : nullptr);
}
