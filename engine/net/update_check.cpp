/*
 * Fetches the published version text on a background thread, compares its first field with the
 * running version and leaves a status behind. The thread then lingers until the caller's check
 * allows it to end or the check is cancelled, and last sets the terminated flag that makes the
 * results readable. The location file is fetched separately, on the caller's own thread.
 */
#include "engine/net/update_check.h"

#include <QFileInfo>

namespace {

constexpr int kReadTimeoutMs = 10000;
constexpr int kTerminatePollMs = 200;

QList<int> VersionParts(const QString& version, int parts) {
  const QStringList items = version.split(QLatin1Char('.'));
  QList<int> numbers;
  for (int i = 0; i < parts; ++i) {
    bool ok = false;
    // ok stays false for a missing part, so "3.x" with three parts gives 3, 0, 0.
    const int n = i < items.size() ? items[i].trimmed().toInt(&ok) : 0;
    numbers << (ok ? n : 0);
  }
  return numbers;
}

}  // namespace

bool IsNewerVersion(const QString& current, const QString& offered, int parts) {
  // QList compares element by element, as numbers: with two parts "2.9" is older than "2.10",
  // while with one part they are equal.
  return VersionParts(current, parts) < VersionParts(offered, parts);
}

QStringList AnswerFields(const QString& text) {
  QString cleaned;
  // A CR LF pair yields a single separator, since the line feed is dropped.
  for (QChar c : text) {
    if (c == u'\r')
      cleaned += u'|';
    else if (c.unicode() >= 0x20)
      cleaned += c;
  }
  return cleaned.split(QLatin1Char('|'));
}

TUpdateThread::TUpdateThread(const QString& url, const QString& verName, const QString& version,
                             const THttpProxyParams& proxy, const THttpSSLParams& ssl, int level,
                             std::function<bool()> onCheckTerminated,
                             std::function<void()> onTerminate, bool showFault)
    : ShowFault(showFault),
      m_url(url),
      m_verName(verName),
      m_version(version),
      m_proxy(proxy),
      m_ssl(ssl),
      m_level(level),
      m_onCheckTerminated(std::move(onCheckTerminated)) {
  // Connected before start() so that a quick end is not missed.
  if (onTerminate) connect(this, &QThread::finished, this, std::move(onTerminate));
  start(QThread::LowPriority);
}

TUpdateThread::~TUpdateThread() {
  // Cancelling also ends the polling loop in run(), so wait() does not depend on
  // onCheckTerminated.
  Cancel();
  wait();
}

void TUpdateThread::run() {
  m_status = TUpdateStatus::usNoServer;
  const QString url = m_url + m_verName;
  QString text;
  if (url.isEmpty()) {
    m_errorMsg = QStringLiteral("Invalid IP Address");
  } else {
    TExtHttp http(m_ssl);
    http.SetProxy(m_proxy);
    http.ReadTimeout = kReadTimeoutMs;
    http.FollowRedirects = true;
    http.IsCancelled = [this] { return m_cancelled.load(); };
    if (!http.GetText(url, text, m_errorMsg)) text.clear();
  }
  if (!text.isEmpty()) {
    const QString published = AnswerFields(text).value(0).trimmed();
    if (IsNewerVersion(m_version, published, m_level)) {
      m_status = TUpdateStatus::usAvail;
      m_version = published;
    } else {
      m_status = TUpdateStatus::usNotAvail;
    }
  }
  // Cancelling overrides whatever the comparison found.
  if (m_cancelled.load()) m_status = TUpdateStatus::usCancel;
  while (m_onCheckTerminated && !m_onCheckTerminated() && !m_cancelled.load())
    QThread::msleep(kTerminatePollMs);
  // The release store pairs with the acquire load in Terminated(), so a caller that sees true also
  // sees the results written before.
  m_terminated.store(true, std::memory_order_release);
}

// Uses m_errorMsg, which run() writes too, so call it only once Terminated() is true.
bool TUpdateThread::GetDownloadInfo(QString& url, QString& name, const QString& altUrl) {
  url.clear();
  name.clear();
  QString base = m_url;
  if (m_url.isEmpty()) {
    m_errorMsg = QStringLiteral("Invalid IP Address");
    return false;
  }
  const QString location =
      UrlWithExtension(altUrl.isEmpty() ? m_url + m_verName : altUrl, QStringLiteral("loc"));
  TExtHttp http(m_ssl);
  http.SetProxy(m_proxy);
  http.ReadTimeout = kReadTimeoutMs;
  http.FollowRedirects = true;
  QString text;
  if (!http.GetText(location, text, m_errorMsg)) text.clear();
  if (!text.isEmpty()) {
    const QStringList fields = AnswerFields(text);
    name = fields.value(0).trimmed();
    const QString next = fields.value(1).trimmed();
    // One field is the file name within m_url. With two, the first becomes the base:
    // "base/|setup.exe" gives the URL "base/setup.exe". The parts are joined as they are, so the
    // base must bring its own slash.
    if (!next.isEmpty()) {
      base = name;
      name = next;
    }
    url = base + name;
  }
  return !name.isEmpty();
}
