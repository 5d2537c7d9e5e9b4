/*
 * Keeps the single FTP connection of a tool run and turns server listings into names, times and
 * folders to work on. Open connects and remembers the task's folder; Close keeps the client
 * object, so that Resume can return to that folder or connect again. RunWorker waits for one read
 * worker while the UI stays alive, and m_worker lets PauseWorker and CancelWorker reach it during
 * that time only. ListPlainFolders and ForEachOriginFolder list the server's current folder, so
 * the caller must have entered the right one.
 */
#include "tools/ftp_tool_session.h"

#include "engine/net/ftp_threads.h"
#include "foundation/file_time.h"
#include "foundation/path_utils.h"
#include "foundation/safe_format.h"
#include "foundation/translate.h"
#include "runkit/ftp_connection.h"

// A listed name becomes part of a local path, so it must not add or leave a level: "a/b", "a\b", a
// dot folder, an empty name and one with a null character are all turned down.
bool IsPlainListedName(const QString& name) {
  if (name.isEmpty() || !IsNotDotDir(name)) return false;
  return !name.contains(u'/') && !name.contains(u'\\') && !name.contains(QChar(0));
}

// The GMT time goes first because it needs no zone conversion; the local one is converted. The
// result is 0 when neither is given. The limit of 0.1 day is 2.4 hours.
qint64 ListedUnixTime(const TFtpFileInfo& info) {
  // Below a tenth of a day a time counts as not given.
  constexpr double kNoTime = 0.1;
  if (info.FModifiedDateGMT >= kNoTime) return DateTimeToUnixTime(info.FModifiedDateGMT);
  if (info.FModifiedDate >= kNoTime)
    return FileTimeToUnixTime(LocalDateTimeToFileTime(info.FModifiedDate));
  return 0;
}

// Takes off one extension at most, in any letter case, and only if its switch is on. "a.txt.gze"
// with gzip gives "a.txt", compressed and encrypted; "a.gz.enc" with enc gives "a.gz", encrypted
// but not marked as compressed.
TFtpListedForm FtpListedForm(const QString& name, bool gzip, bool zip, bool enc) {
  const auto endsWith = [&](const char* ext) {
    return name.endsWith(QLatin1String(ext), Qt::CaseInsensitive);
  };
  const auto without = [&](qsizetype n) { return name.left(name.size() - n); };
  TFtpListedForm form{name};
  if (gzip && endsWith(".gze")) {
    form = {without(4), true, false, true};
  } else if (gzip && endsWith(".gz")) {
    form = {without(3), true, false, false};
  } else if (zip && endsWith(".zip")) {
    form = {without(4), true, true, false};
  } else if (enc && endsWith(".enc")) {
    form = {without(4), false, false, true};
  }
  // A stored name that is nothing but its extension stands for no file of its own.
  if (form.Name.isEmpty()) form = {name};
  return form;
}

// refuse may be empty; names that are not plain are then dropped without notice.
QStringList ListPlainFolders(TExtFtp& ftp, const std::function<void(const QString&)>& refuse) {
  TDirectoryList folders;
  ftp.GetDirList(&folders);
  QStringList names;
  for (qsizetype i = 0; i < folders.Count(); ++i) {
    if (IsPlainListedName(folders.Name(i)))
      names << folders.Name(i);
    else if (refuse)
      refuse(folders.Name(i));
  }
  return names;
}

// The whole listing is sorted before the first call of work, so a stop function may rely on
// unmounted being complete. work must leave the server in the folder where it was called, because
// one step up follows. True means at least one folder was entered.
bool ForEachOriginFolder(
    TExtFtp& ftp, const TOriginFolders& origins, const std::function<bool()>& stop,
    const std::function<void(const QString& name, const QString& origin)>& work,
    QStringList& unmounted) {
  TDirectoryList folders;
  ftp.GetDirList(&folders);
  QList<TBackupOrigin> found;
  for (qsizetype i = 0; i < folders.Count(); ++i) {
    TBackupOrigin origin;
    switch (origins.OfServerFolder(folders.Name(i), origin)) {
      case TOriginFolders::TFound::fYes:
        found << TBackupOrigin{folders.Name(i), origin.Origin};
        break;
      case TOriginFolders::TFound::fUnmounted:
        unmounted << folders.Name(i);
        break;
      case TOriginFolders::TFound::fNo:
        break;
    }
  }
  bool entered = false;
  for (const TBackupOrigin& folder : found) {
    if (stop() || !ftp.ChangeToDir(folder.Backup)) continue;
    entered = true;
    work(folder.Backup, folder.Origin);
    ftp.ChangeOneDirUp();
  }
  return entered;
}

QString SelectionLine(const TAgeSelection& age, const TTextFilter& filter) {
  return QStringLiteral("  ") + Tr("Selection: ") + age.Text +
         (filter.Mode() != TFilterMode::fmOff
              ? QStringLiteral(" [") + FilterDescription(filter) + u']'
              : QString());
}

TFtpToolSession::TFtpToolSession(const TFtpParams& params) : m_params(params) {}

bool TFtpToolSession::OpenRun(TToolRunFrame& frame, QString& message) {
  frame.Ui().SetStopped(false);
  if (Open()) return true;
  message = TToolRunFrame::FtpConnectionFailed(m_params);
  frame.SetExitCode(3);
  return false;
}

TFtpToolSession::~TFtpToolSession() { Close(); }

bool TFtpToolSession::Open() {
  if (!OpenFtpConnection(m_params, m_client)) return false;
  // Noted while the connection is up, because LogSecureMode may run after it has been closed for
  // the user's decision.
  m_tls = m_client->Session().TlsInUse();
  m_taskDir = m_client->CurrentDir();
  return true;
}

// Without a client this is a first Open. A setting of 0 attempts still gives one try, and the
// task's folder has to be entered again after the new login.
bool TFtpToolSession::Reopen() {
  if (!m_client) return Open();
  m_client->Disconnect();
  if (!m_client->DoConnect(std::max(m_params.ConnAttempts, 1), false) ||
      !m_client->SetRemoteDir(m_params.Directory))
    return false;
  m_taskDir = m_client->CurrentDir();
  return true;
}

// Changing to the task's folder also shows that the server still answers; if it fails, a new
// connection is made.
bool TFtpToolSession::Resume() {
  if (m_client && m_client->Connected() && !m_taskDir.isEmpty() && m_client->ChangeToDir(m_taskDir))
    return true;
  return Reopen();
}

void TFtpToolSession::Close() {
  if (m_client) m_client->Disconnect();
}

bool TFtpToolSession::KeepAlive() {
  // The current folder is handed over because the file entries hold bare names, which mean nothing
  // in another folder.
  return m_client && m_client->ReConnect(m_client->CurrentDir(), true, false);
}

std::uint32_t TFtpToolSession::RunWorker(TReadFtpThread& worker, IRunUi& ui, QString& error) {
  constexpr int kWaitStepMs = 100;
  worker.SetOverwrite(true);
  // The tools set no transfer rate: the worker hands its reports over without waiting
  // for them to be shown, instead of one round trip with this thread per buffer.
  worker.SetThrottled(false);
  worker.SetOnProgress([&ui](TFileAction action, qint64, bool) { ui.SetAction(action); });
  // ProcessMessages in the wait loop can lead to a pause or cancel from the UI, which reaches the
  // worker through this pointer. It is cleared afterwards because the worker belongs to the caller
  // and does not outlive the call for long.
  m_worker = &worker;
  worker.Start();
  while (!worker.WaitFor(kWaitStepMs)) ui.ProcessMessages();
  m_worker = nullptr;
  const std::uint32_t code = worker.ErrorCode();
  // The worker's own system message goes first; the client's text serves only when there is none.
  error = code == 0                         ? QString()
          : !worker.SysErrorMsg().isEmpty() ? worker.SysErrorMsg()
                                            : m_client->IndyError();
  return code;
}

void TFtpToolSession::PauseWorker(bool pause) {
  if (m_worker && !m_worker->Done()) m_worker->SetPaused(pause);
}

void TFtpToolSession::CancelWorker() {
  if (m_worker && !m_worker->Done()) {
    // The pause is lifted first, so that a held worker can go on and notice the cancel.
    m_worker->SetPaused(false);
    m_worker->CancelThread();
  }
}

void TFtpToolSession::LogSecureMode(TTaskLog& log, TReportMail& mail, TMailMode mailMode) {
  if (m_params.SecureMode <= 0) return;
  if (m_tls) {
    log.WriteToLog(2, QStringLiteral("      => ") + Tr("Using secure connection (TLS)"));
    return;
  }
  // The first %s is the gap between the two halves of the sentence: a space in the log, a line
  // break in the mail.
  const QString pattern =
      Tr("Requested secure connection is not available%son connection with \"%s\"!");
  log.WriteToLog(QStringLiteral("  *** ") +
                 SafeFormat(pattern, QStringLiteral(" "), m_params.Host));
  mail.AddToMail(mailMode, QStringLiteral("  *** ") +
                               SafeFormat(pattern, QStringLiteral("\r\n"), m_params.Host));
}

void TFtpToolSession::WriteRunHeader(TToolRunFrame& frame, TMailMode mailMode,
                                     const QDateTime& start, const QString& desc,
                                     const QString& subject, const QString& place,
                                     const QString& selection) {
  TTaskLog& log = frame.Log();
  // Log and mail must both be begun before LogSecureMode, which may write to either. The selection
  // line goes to the log only.
  log.BeginLog(start, desc);
  frame.Mail().InitMail(mailMode, start, subject, desc);
  LogSecureMode(log, frame.Mail(), mailMode);
  log.WriteToLog(place);
  frame.Mail().AddToMail(mailMode, place);
  log.WriteToLog(selection);
}

void TFtpToolSession::ReportConnectionLost(TToolRunFrame& frame, const QString& group) {
  frame.Ui().WriteStatus(1, ConnectionLostText());
  frame.Log().WriteErrorToLog(1, group, ConnectionLostText());
}

QString TFtpToolSession::ConnectionFailedText() { return Tr("Connection to FTP server failed"); }

QString TFtpToolSession::ConnectionLostText() { return Tr("FTP connection lost!"); }

void TFtpToolRun::CancelRun(bool) {
  // Both steps are needed: the flag ends the loops between files, and CancelWorker ends the
  // transfer in hand, if there is one.
  m_frame.Ui().SetStopped(true);
  m_session.CancelWorker();
}
