#pragma once
// The download of a published setup program, with its hash check. The download
// window shows the progress of a TDownloadThread; the logic is DownloadUpdate.
//
// The hash file lies beside the download with the extension "md5" or "sha256" and
// holds the hexadecimal digest (any letter case). A download that cannot be verified
// (hash file missing or digest different) or that fails is deleted: nothing
// unverified stays behind, and nothing downloaded is ever run.
#include <QString>
#include <QThread>
#include <atomic>
#include <functional>

#include "engine/net/http_client.h"

// checkHash: 0 none, 1 MD5, any other positive value SHA-256.
inline constexpr int kHashCheckNone = 0;
inline constexpr int kHashCheckMd5 = 1;
inline constexpr int kHashCheckSha256 = 2;

struct TDownloadEvents {
  std::function<void(int percent)> OnProgress;  // 0..100
  std::function<bool()> IsCancelled;
};

// GETs url into fileName (replacing an existing file) and, with checkHash > 0, checks
// its digest against the published hash file; the data are written beside it (".part")
// and take the name only when checked. True on success; on failure errorMsg holds the
// reason ("%s hash file not found!", "%s verification failed!", the HTTP client's
// message) and neither fileName nor the data beside it are kept. Blocks the calling
// thread.
bool DownloadUpdate(const QString& url, const QString& fileName, int checkHash,
                    const THttpSSLParams& ssl, const THttpProxyParams& proxy, QString& errorMsg,
                    const TDownloadEvents& events = {});

// The download on its own thread, for the download window: Progress signals reach
// the window's thread; the results are read after Finished.
class TDownloadThread final : public QThread {
  Q_OBJECT

 public:
  TDownloadThread(const QString& url, const QString& fileName, int checkHash,
                  const THttpSSLParams& ssl, const THttpProxyParams& proxy);
  ~TDownloadThread() override;

  // Stops the download at the next chance; any thread.
  void Cancel() { m_cancelled.store(true); }

  // Results, once the thread has finished.
  bool Succeeded() const { return m_ok; }
  const QString& ErrorMsg() const { return m_errorMsg; }

 Q_SIGNALS:
  void Progress(int percent);

 protected:
  void run() override;

 private:
  QString m_url;
  QString m_fileName;
  int m_checkHash;
  THttpSSLParams m_ssl;
  THttpProxyParams m_proxy;
  std::atomic<bool> m_cancelled{false};
  bool m_ok = false;
  QString m_errorMsg;
};
