#pragma once
// The check for a newer version of the program: a background thread reads the
// version file published in the download folder on the maker's web server and
// compares it with the running version; afterwards the location file names the
// setup program to download (engine/update_download.h).
//
// Answers of the server are texts whose fields are separated by "|" or by line
// breaks. The version file's first field is the published version (up to four
// dot-separated numbers); further fields are notes. The location file holds the
// download's file name (it lies in the base folder), or a base URL and the name.
//
// Nothing is ever run: the check reports, and installing stays with the user.
#include <QString>
#include <QStringList>
#include <QThread>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

#include "engine/net/http_client.h"

enum class TUpdateStatus : std::uint8_t {
  usNotAvail = 0,  // no newer version
  usAvail = 1,     // a newer version is published
  usCancel = 2,    // the check was cancelled
  usNoServer = 3   // no answer, or an empty one
};

// True when offered is newer than current, comparing their first parts numbers
// (dot-separated; a part that is no number, or a missing one, counts 0) one after the
// other, so that a part of 100 or more compares as the number it is.
bool IsNewerVersion(const QString& current, const QString& offered, int parts);

// The fields of an answer: every carriage return and "|" separates, line feeds and
// other control characters are dropped.
QStringList AnswerFields(const QString& text);

// The thread of one check. It starts at once with a priority below normal and ends
// with a status; it never raises. The owner keeps it until Terminated() and then
// frees it (the destructor cancels and waits, so freeing earlier is safe too).
class TUpdateThread final : public QThread {
  Q_OBJECT

 public:
  // url: the download folder's base URL; verName: the version file's name; version:
  // the running version; level: the number of version parts compared.
  // onCheckTerminated runs on the update thread after the check, every 200 ms until it
  // answers true (may the thread end now?), and must only read state. onTerminate
  // runs on the creating thread's event loop once the thread has ended.
  TUpdateThread(const QString& url, const QString& verName, const QString& version,
                const THttpProxyParams& proxy, const THttpSSLParams& ssl, int level,
                std::function<bool()> onCheckTerminated = {},
                std::function<void()> onTerminate = {}, bool showFault = false);
  ~TUpdateThread() override;

  // Results; read them once Terminated() is true.
  TUpdateStatus UpdateStatus() const { return m_status; }
  // The published version when it is newer, else the running one.
  QString UpdateVersion() const { return m_version; }
  QString ErrorMessage() const { return m_errorMsg; }
  // Set by the caller: failures are to be shown to the user.
  bool ShowFault = false;
  bool Terminated() const { return m_terminated.load(std::memory_order_acquire); }

  // Marks the check as cancelled; any thread.
  void Cancel() { m_cancelled.store(true); }

  // Reads the location file (altUrl with the extension "loc" when given, else the
  // version file's URL with that extension) on the calling thread: url receives the
  // download's URL, name its file name. False when no name was published (with the
  // reason in ErrorMessage()).
  bool GetDownloadInfo(QString& url, QString& name, const QString& altUrl = {});

 protected:
  void run() override;

 private:
  QString m_url;
  QString m_verName;
  QString m_version;
  THttpProxyParams m_proxy;
  THttpSSLParams m_ssl;
  int m_level;
  std::function<bool()> m_onCheckTerminated;
  TUpdateStatus m_status = TUpdateStatus::usNoServer;
  QString m_errorMsg;
  std::atomic<bool> m_cancelled{false};
  std::atomic<bool> m_terminated{false};
};
