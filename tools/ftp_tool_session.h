#pragma once
// What the restore, verify and clean-up runs on a server share: the connection to the
// server of the task (opened, closed after the scan when the run asks before the work,
// then opened again or kept for the work, and repaired between files), the lines that say whether
// the TLS asked for is in use, and the rules that read a listing: which names may become local
// paths, the time of an item, and the name a stored file stands for.
//
// The connection verifies the server before the login (CA store and host name, or the
// task's pinned fingerprint); a run that nobody can answer is never asked, so an
// unverified server is refused, and a server that cannot give the TLS asked for gets
// neither user name nor password. UI thread.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "engine/net/ext_ftp.h"
#include "engine/net/ftp_settings.h"
#include "foundation/text_filter.h"
#include "runkit/report_mail.h"
#include "runkit/task_log.h"
#include "task/run_ui.h"
#include "tools/age_selection.h"
#include "tools/origin_folders.h"
#include "tools/tool_run_frame.h"

// Whether a listed name is one plain component that may be joined to a local path:
// not empty, not "." or "..", without "/", "\" or NUL.
bool IsPlainListedName(const QString& name);

// The modification time of a listed item in seconds since 1970 (UTC): the listing's
// UTC time where it gives one, else its local reading; 0 when the listing gave none.
qint64 ListedUnixTime(const TFtpFileInfo& info);

// The name a stored file stands for and how it is stored. gzip: ".gz" and ".gze" names
// are compressed (".gze" also encrypted); zip: ".zip" names are single-file zips;
// enc: otherwise an ".enc" name is encrypted. Each takes its extension off the name.
struct TFtpListedForm {
  QString Name;
  bool Compressed = false;
  bool ZipCompressed = false;
  bool Encrypted = false;
};
TFtpListedForm FtpListedForm(const QString& name, bool gzip, bool zip, bool enc);

// The subfolders of the server's current folder whose names may become local paths,
// in the listing's order; refuse (when given) gets each other name.
QStringList ListPlainFolders(TExtFtp& ftp, const std::function<void(const QString&)>& refuse = {});
// Enters each folder of the server's current folder that a backup names after where its
// files came from (the drive folder, or a volume label that origins knows) in turn, runs
// work with its name and origin there and comes back; none is entered once stop() is
// true. The label of a volume that is not mounted now goes to unmounted instead, in
// listing order. True when one was entered.
bool ForEachOriginFolder(
    TExtFtp& ftp, const TOriginFolders& origins, const std::function<bool()>& stop,
    const std::function<void(const QString& name, const QString& origin)>& work,
    QStringList& unmounted);

// The head of a restore or verify run's log and mail: what the run takes by age and
// name, as the "Selection" line says it.
QString SelectionLine(const TAgeSelection& age, const TTextFilter& filter);

class TReadFtpThread;

class TFtpToolSession final {
 public:
  explicit TFtpToolSession(const TFtpParams& params);
  ~TFtpToolSession();
  TFtpToolSession(const TFtpToolSession&) = delete;
  TFtpToolSession& operator=(const TFtpToolSession&) = delete;

  // Connects and enters the task's folder on the server (made when missing); a missing
  // password is asked for through the program's drive prompts (quiet: not at all).
  // False when no connection came about.
  bool Open();
  // Connects the open client again (the task's number of attempts) and enters the
  // task's folder; false when either fails.
  bool Reopen();
  // Goes on with the connection of the scan where it still stands, back in the task's
  // folder (one folder change instead of a new login, and with TLS a new handshake);
  // otherwise as Reopen.
  bool Resume();
  // The start of a restore or verify run: frame's stop flag cleared, then Open. False,
  // with the message of the failed connection and exit code 3 set on frame, when no
  // connection came about.
  bool OpenRun(TToolRunFrame& frame, QString& message);
  // Ends the connection; errors are ignored.
  void Close();
  // The client of an open session.
  TExtFtp& Client() { return *m_client; }

  // Before and after each file: a lost connection is made again in the current folder.
  // False when that fails.
  bool KeepAlive();

  // Runs worker (a download or compare on this session's client) to its end, waited
  // for with TWorkerThread::WaitFor while ui's event loop runs; returns its file error
  // code (0 success) with the worker's or the client's error text in error.
  std::uint32_t RunWorker(TReadFtpThread& worker, IRunUi& ui, QString& error);
  // Pause and cancel reach the worker that RunWorker runs.
  void PauseWorker(bool pause);
  void CancelWorker();

  // When the task asks for TLS: "Using secure connection (TLS)" at level 2, or the line
  // that it is not available in the log and the mail; for the connection Open made,
  // also once it is closed.
  void LogSecureMode(TTaskLog& log, TReportMail& mail, TMailMode mailMode);
  // The head of a run's log and mail: the start line desc at start (and the mail's
  // subject), the TLS lines, place in log and mail, and the selection line in the log.
  void WriteRunHeader(TToolRunFrame& frame, TMailMode mailMode, const QDateTime& start,
                      const QString& desc, const QString& subject, const QString& place,
                      const QString& selection);
  // A connection lost for good: the status line and an error line of group in the
  // log; the caller counts the error.
  static void ReportConnectionLost(TToolRunFrame& frame, const QString& group);

  // "Connection to FTP server failed".
  static QString ConnectionFailedText();
  // "FTP connection lost!".
  static QString ConnectionLostText();

 private:
  TFtpParams m_params;
  std::unique_ptr<TExtFtp> m_client;
  TReadFtpThread* m_worker = nullptr;
  bool m_tls = false;  // the connection that Open made uses TLS
  QString m_taskDir;   // the task's folder as the server named it at the login
};

// What restore and verify runs on a server hold alike: their frame, their session, and
// the run control of the progress window, whose pause and cancel reach the worker
// that the session runs. UI thread.
class TFtpToolRun : public IRunControl {
 public:
  TFtpToolRun(const TFtpToolRun&) = delete;
  TFtpToolRun& operator=(const TFtpToolRun&) = delete;

  // IRunControl
  void PauseRun(bool pause) override { m_session.PauseWorker(pause); }
  void CancelRun(bool allTasks) override;
  void CancelProgram() override {}

 protected:
  // frame: the caller's, outliving the run; params: the task's server.
  TFtpToolRun(TToolRunFrame& frame, const TFtpParams& params) : m_frame(frame), m_session(params) {}
  ~TFtpToolRun() override = default;

  TToolRunFrame& m_frame;
  TFtpToolSession m_session;
};
