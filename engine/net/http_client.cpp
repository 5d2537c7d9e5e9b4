/*
 * Fetches a URL into a stream on the calling thread, by running Qt's asynchronous network reply
 * inside a local event loop until it finishes. The URL rule is applied to the first address and
 * again to the target of a followed redirect. The reply's signals write the data, report progress
 * and stop the transfer; the handlers that abort it leave a flag behind, and the code after the
 * loop turns flags, network error and HTTP status into one result. Settings and callbacks must be
 * in place before the call, because they are read as the request is built and the signals are
 * connected.
 */
#include "engine/net/http_client.h"

#include <QBuffer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QTimer>

#include "engine/net/tls_files.h"
#include "foundation/path_utils.h"
#include "foundation/safe_format.h"
#include "foundation/translate.h"

namespace {

// IsCancelled is polled from a timer, so a stop is noticed within about a tenth of a second even
// when no data arrives.
constexpr int kCancelPollMs = 100;

// An empty folder leaves name as it is, so a relative name is then looked up in the current
// directory.
bool FileIn(const QString& folder, const QString& name) {
  return QFileInfo::exists((folder.isEmpty() ? QString() : AddPathDelimiter(folder)) + name);
}

}  // namespace

// The values are assigned by position, so their order must match the field order of
// THttpSSLParams.
void SetHttpSSLParams(const QString& path, const QString& root, const QString& cert,
                      const QString& key, const QByteArray& password, THttpSSLParams& params) {
  params = {path, root, cert, key, password};
}

bool IsAllowedDownloadUrl(const QUrl& url) {
  if (!url.isValid() || url.host().isEmpty()) return false;
  const QString scheme = url.scheme().toLower();
  if (scheme == QLatin1String("https")) return true;
  if (scheme != QLatin1String("http")) return false;
  return url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 ||
         QHostAddress(url.host()).isLoopback();
}

// A dot counts only after the last slash: "a.b/file" with "sig" gives "a.b/file.sig", while
// "a.b/file.zip" gives the same result by replacement.
QString UrlWithExtension(const QString& url, const QString& extension) {
  const qsizetype slash = url.lastIndexOf(QLatin1Char('/'));
  const qsizetype dot = url.lastIndexOf(QLatin1Char('.'));
  return (dot > slash ? url.left(dot) : url) + QLatin1Char('.') + extension;
}

TExtHttp::TExtHttp(const THttpSSLParams& ssl)
    : m_ssl(ssl), m_manager(std::make_unique<QNetworkAccessManager>()) {
  // Set explicitly, since a new manager would otherwise use the application-wide proxy.
  m_manager->setProxy(QNetworkProxy::NoProxy);
}

TExtHttp::~TExtHttp() = default;

void TExtHttp::SetProxy(const THttpProxyParams& proxy) {
  if (!proxy.UseProxy) {
    m_manager->setProxy(QNetworkProxy::NoProxy);
    return;
  }
  QNetworkProxy p(QNetworkProxy::HttpProxy, proxy.Server, static_cast<quint16>(proxy.Port));
  if (!proxy.Username.isEmpty() && !proxy.Password.isEmpty()) {
    p.setUser(proxy.Username);
    p.setPassword(proxy.Password);
  }
  m_manager->setProxy(p);
}

bool TExtHttp::Get(const QString& url, QIODevice& dest, QString& error) {
  const QUrl location(url);
  if (!IsAllowedDownloadUrl(location)) {
    error = SafeFormat(Tr("Only HTTPS locations are allowed: %s"), url);
    return false;
  }
  QNetworkRequest request(location);
  // With the user-verified policy the reply waits at each redirect for redirectAllowed(). With the
  // manual one a 302 ends the transfer and fails the status check below.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                       FollowRedirects ? QNetworkRequest::UserVerifiedRedirectPolicy
                                       : QNetworkRequest::ManualRedirectPolicy);
  request.setMaximumRedirectsAllowed(10);
  if (ReadTimeout > 0) request.setTransferTimeout(ReadTimeout);
  if (location.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0) {
    // Client certificate files are used only when all that are named exist.
    const bool present = (m_ssl.Cert.isEmpty() || m_ssl.Key.isEmpty() ||
                          (FileIn(m_ssl.Path, m_ssl.Cert) && FileIn(m_ssl.Path, m_ssl.Key))) &&
                         (m_ssl.Root.isEmpty() || FileIn(m_ssl.Path, m_ssl.Root));
    // A missing file does not fail the request: the configuration is then built without any client
    // files. Only a configuration that cannot be made ends the GET here.
    const std::optional<QSslConfiguration> tls =
        present
            ? ClientTlsConfiguration(m_ssl.Path, m_ssl.Root, m_ssl.Cert, m_ssl.Key, m_ssl.CertPwd)
            : ClientTlsConfiguration({}, {}, {}, {}, {});
    if (!tls) {
      error = QStringLiteral("Error creating SSL session.");
      return false;
    }
    request.setSslConfiguration(*tls);
  }

  // Declared before the loop, so the loop, which is the context object of the connections, is
  // destroyed first and the handlers are disconnected before the reply goes.
  std::unique_ptr<QNetworkReply> reply(m_manager->get(request));
  QEventLoop loop;
  bool writeFailed = false;
  bool refusedRedirect = false;
  bool cancelled = false;
  bool begun = false;
  // Reports the size once, at the first data, when the response headers are known; readyRead can
  // fire many times.
  auto begin = [&](qint64 total) {
    if (begun) return;
    begun = true;
    if (OnWorkBegin) OnWorkBegin(total);
  };
  QObject::connect(reply.get(), &QNetworkReply::redirected, &loop, [&](const QUrl& target) {
    if (IsAllowedDownloadUrl(target)) {
      Q_EMIT reply->redirectAllowed();
    } else {
      refusedRedirect = true;
      reply->abort();
    }
  });
  QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, [&] {
    begin(reply->header(QNetworkRequest::ContentLengthHeader).isValid()
              ? reply->header(QNetworkRequest::ContentLengthHeader).toLongLong()
              : -1);
    const QByteArray data = reply->readAll();
    // A short write counts as a failure too, since the rest of the block would be lost.
    if (dest.write(data) != data.size()) {
      writeFailed = true;
      reply->abort();
    }
  });
  QObject::connect(reply.get(), &QNetworkReply::downloadProgress, &loop,
                   [&](qint64 received, qint64) {
                     if (OnWork) OnWork(received);
                   });
  QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
  QTimer cancelTimer;
  if (IsCancelled) {
    QObject::connect(&cancelTimer, &QTimer::timeout, &loop, [&] {
      if (IsCancelled()) {
        cancelled = true;
        reply->abort();
      }
    });
    cancelTimer.start(kCancelPollMs);
  }
  // A quit() before exec() has no effect, so entering the loop with a finished reply would wait
  // forever.
  if (!reply->isFinished()) loop.exec();
  cancelTimer.stop();

  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  // The flags come before the reply's own error: abort() sets that error as well, and its general
  // text would hide the real reason. Without an HTTP response status is 0 and fails the range
  // check.
  if (refusedRedirect)
    error = SafeFormat(
        Tr("Only HTTPS locations are allowed: %s"),
        reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl().toString());
  else if (writeFailed)
    error = Tr("Could not write the downloaded data");
  else if (cancelled)
    error = Tr("Download canceled");
  else if (reply->error() != QNetworkReply::NoError)
    error = reply->errorString();
  else if (status < 200 || status > 299)
    error = QStringLiteral("HTTP %1 %2")
                .arg(status)
                .arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
  else {
    if (OnWorkEnd) OnWorkEnd();
    return true;
  }
  return false;
}

// A failed GET leaves text empty, even when part of the body had already arrived.
bool TExtHttp::GetText(const QString& url, QString& text, QString& error) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  const bool ok = Get(url, buffer, error);
  text = ok ? QString::fromUtf8(buffer.data()) : QString();
  return ok;
}
