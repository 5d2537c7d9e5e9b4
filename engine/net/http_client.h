#pragma once
// The HTTP client of the update check and the update download: GET of a URL into a
// stream, with an optional proxy, a read time-out, redirects, and a client
// certificate for HTTPS.
//
// Only HTTPS locations are fetched; plain HTTP is accepted for loopback hosts only
// (local test servers). A redirect is followed only to a location that passes the
// same rule. Server certificates are verified (the system's CA store, plus the root
// certificate file when one is given, and the host name).
//
// A client belongs to the thread that created it; Get blocks that thread and runs a
// local event loop meanwhile.
#include <QByteArray>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

#include "foundation/settings_types.h"

using THttpProxyParams = TProxyParams;

// The client certificate files: folder, root certificate, certificate, key, and the
// key's password.
struct THttpSSLParams {
  QString Path;
  QString Root;
  QString Cert;
  QString Key;
  QByteArray CertPwd;
};

void SetHttpSSLParams(const QString& path, const QString& root, const QString& cert,
                      const QString& key, const QByteArray& password, THttpSSLParams& params);

// True for https URLs, and for http URLs whose host is a loopback address or
// "localhost".
bool IsAllowedDownloadUrl(const QUrl& url);

// url with the extension of its last path part replaced by extension (added when
// it has none).
QString UrlWithExtension(const QString& url, const QString& extension);

class TExtHttp final {
 public:
  // ssl names the client certificate files; they are used for HTTPS when the files
  // named exist (a root is trusted in addition to the system's store, a certificate
  // with its key is presented); otherwise HTTPS goes without them.
  explicit TExtHttp(const THttpSSLParams& ssl = {});
  ~TExtHttp();
  TExtHttp(const TExtHttp&) = delete;
  TExtHttp& operator=(const TExtHttp&) = delete;

  // Proxy = Server when UseProxy, else none; the account is used only when both user
  // name and password are given.
  void SetProxy(const THttpProxyParams& proxy);
  // Milliseconds without data after which a transfer fails; 0: no limit.
  int ReadTimeout = 0;
  bool FollowRedirects = false;

  // Work events: the size announced (-1 when unknown), the bytes so far, the end.
  std::function<void(qint64 total)> OnWorkBegin;
  std::function<void(qint64 done)> OnWork;
  std::function<void()> OnWorkEnd;
  // Asked while a transfer runs; true stops it (the GET then fails).
  std::function<bool()> IsCancelled;

  // GETs url and writes the body to dest. False with a reason in error for a refused
  // location, a failed connection, an HTTP error status, a failed write or a stop.
  bool Get(const QString& url, QIODevice& dest, QString& error);
  // GETs url as UTF-8 text.
  bool GetText(const QString& url, QString& text, QString& error);

 private:
  THttpSSLParams m_ssl;
  std::unique_ptr<QNetworkAccessManager> m_manager;
};
