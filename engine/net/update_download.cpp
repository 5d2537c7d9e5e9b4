/*
 * Downloads a file over HTTP under a temporary name, compares its digest with a published one and
 * renames it only if all of that worked. DownloadUpdate runs these steps in order on the calling
 * thread and cleans up after any failure. TDownloadThread runs the same function on a thread of
 * its own, turning progress into a signal and an atomic flag into the cancel test.
 */
#include "engine/net/update_download.h"

#include <QFile>
#include <cmath>

#include "foundation/safe_format.h"
#include "foundation/stream_hash.h"
#include "foundation/system_error.h"
#include "foundation/translate.h"
#include "platform/file_system.h"

namespace {

constexpr qint64 kHashChunk = 32 * 1024 * 1024;

bool Download(const QString& url, const QString& fileName, const THttpSSLParams& ssl,
              const THttpProxyParams& proxy, QString& errorMsg, const TDownloadEvents& events) {
  QFile file(fileName);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    errorMsg = file.errorString();
    return false;
  }
  TExtHttp http(ssl);
  http.SetProxy(proxy);
  http.FollowRedirects = true;
  http.IsCancelled = events.IsCancelled;
  // Stays 0 until the client reports a size. OnWork then sends no percentage, which also avoids
  // dividing by zero; with 512 of 2048 bytes done it sends 25.
  qint64 total = 0;
  http.OnWorkBegin = [&total](qint64 size) { total = size; };
  http.OnWork = [&](qint64 done) {
    if (events.OnProgress && total > 0)
      events.OnProgress(static_cast<int>(
          std::lround(100.0 * static_cast<double>(done) / static_cast<double>(total))));
  };
  // Marks the end of the transfer only. The hash check and the rename still follow, so 100 doesn't
  // mean success.
  http.OnWorkEnd = [&events] {
    if (events.OnProgress) events.OnProgress(100);
  };
  // Bytes may still be in the file's buffer. flush() brings a write error, such as a full disk, to
  // light here, where it can still fail the download.
  return http.Get(url, file, errorMsg) && file.flush();
}

bool Verify(const QString& url, const QString& fileName, int checkHash, const THttpSSLParams& ssl,
            const THttpProxyParams& proxy, QString& errorMsg) {
  const bool md5 = checkHash == kHashCheckMd5;
  const QString hashName = md5 ? QStringLiteral("MD5") : QStringLiteral("SHA256");
  TExtHttp http(ssl);
  http.SetProxy(proxy);
  http.FollowRedirects = true;
  QString published;
  // The client's own message is dropped: whatever stopped the hash file from arriving, the user
  // reads that it was not found.
  QString ignored;
  if (!http.GetText(UrlWithExtension(url, md5 ? QStringLiteral("md5") : QStringLiteral("sha256")),
                    published, ignored))
    published.clear();
  // A hash file usually ends with a newline, which would spoil the comparison.
  published = published.trimmed();
  if (published.isEmpty()) {
    errorMsg = SafeFormat(Tr("%s hash file not found!"), hashName);
    return false;
  }
  QFile file(fileName);
  QString digest;
  if (file.open(QIODevice::ReadOnly))
    HashFromStream(md5 ? kHashMd5 : kHashSha256, file, kHashChunk, digest);
  // An empty digest means the data could not be opened or hashed, and counts as a failed check.
  if (digest.isEmpty() || digest.compare(published, Qt::CaseInsensitive) != 0) {
    errorMsg = SafeFormat(Tr("%s verification failed!"), hashName);
    return false;
  }
  return true;
}

}  // namespace

bool DownloadUpdate(const QString& url, const QString& fileName, int checkHash,
                    const THttpSSLParams& ssl, const THttpProxyParams& proxy, QString& errorMsg,
                    const TDownloadEvents& events) {
  errorMsg.clear();
  // The download takes its name only once its hash is checked: no one meets an
  // unverified file under the name the user is offered to open.
  const QString part = fileName + QStringLiteral(".part");
  // Download() has closed its file on return, so Verify() reads complete data and the rename below
  // meets no handle of ours.
  bool ok = Download(url, part, ssl, proxy, errorMsg, events) &&
            (checkHash <= 0 || Verify(url, part, checkHash, ssl, proxy, errorMsg));
  if (ok) {
    if (const std::uint32_t rc = RealFileSystem().Rename(part, fileName, true)) {
      errorMsg = SystemErrorText(rc);
      ok = false;
    }
  }
  if (!ok) {
    // Nothing of a failed download stays, under either name.
    QFile::remove(part);
    QFile::remove(fileName);
  }
  return ok;
}

TDownloadThread::TDownloadThread(const QString& url, const QString& fileName, int checkHash,
                                 const THttpSSLParams& ssl, const THttpProxyParams& proxy)
    : m_url(url), m_fileName(fileName), m_checkHash(checkHash), m_ssl(ssl), m_proxy(proxy) {}

// Destroying a running QThread aborts the program, and run() uses the members, so the thread must
// have ended first.
TDownloadThread::~TDownloadThread() {
  Cancel();
  wait();
}

void TDownloadThread::run() {
  TDownloadEvents events;
  events.OnProgress = [this](int percent) { Q_EMIT Progress(percent); };
  events.IsCancelled = [this] { return m_cancelled.load(); };
  // m_ok and m_errorMsg have no lock: other threads may read them only after wait() or the
  // finished signal.
  m_ok = DownloadUpdate(m_url, m_fileName, m_checkHash, m_ssl, m_proxy, m_errorMsg, events);
}
