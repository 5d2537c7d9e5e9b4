// One file of TFtpDestination (backup/ftp_destination.h): the connection, the task's
// folder on the server, the step folder, the timestamp file and the remote folder of
// each source folder of the folder loop.
#include <QBuffer>
#include <QFile>
#include <QtEndian>
#include <cmath>
#include <cstring>

#include "backup/ftp_destination.h"
#include "foundation/path_utils.h"
#include "foundation/program_texts.h"
#include "foundation/safe_format.h"
#include "foundation/task_placeholders.h"
#include "foundation/translate.h"
#include "runkit/ftp_connection.h"
#include "task/ftp_params.h"

namespace {

const QString kGroup = QStringLiteral("B");
const QString kArrow = QStringLiteral("   => ");
const QString kTimestampName = QStringLiteral("$TimeStamp.kvu");

}  // namespace

TFtpDestination::TFtpDestination(IRunForFtp& run) : m_run(run) {}

TFtpDestination::~TFtpDestination() = default;

// Needs AskPasswords to have run first: m_password and m_proxyPassword hold what it settled, and a
// typed password is not in the task. SetParams comes before the user name check and the password,
// because both build on the task's parameters.
std::unique_ptr<TExtFtp> TFtpDestination::MakeClient() {
  const TBackupTask& t = m_run.Task();
  auto client = NewFtpClient();
  client->SetTempDir(m_run.State().TempFolder);
  client->SetLogname(GetLogFolder(m_run.State()) + QStringLiteral("KvFtp.log"));
  client->SetParams(t.FtpPar);
  // The name is replaced on the client alone. The task keeps its empty name, which is why
  // AskPasswords asks for no password in that case.
  if (client->Username().isEmpty()) client->SetUsername(QStringLiteral("anonymous"));
  // A certificate that fails the checks is shown only where somebody can answer.
  if (m_run.MayAskUser() && m_run.Ui().CanAsk())
    client->SetOnConfirmCert(
        [this](const TCerticateInfo& c) { return m_run.Ui().ConfirmCertificate(c); });
  client->SetPassword(m_password);
  if (t.FtpPar.Proxy.Mode != TFtpProxyType::fpcmNone) {
    // The task is read-only here, so the proxy password goes into a copy of its proxy settings.
    TFtpProxyParams proxy = t.FtpPar.Proxy;
    proxy.Password = m_proxyPassword;
    client->SetProxy(proxy);
  }
  return client;
}

// Settles both passwords before a connection is tried. A stored password is taken as it is, and a
// question comes up only for a user name without one. For user "bob" with an empty password the
// user is asked, or the result is false in a run that may not ask.
bool TFtpDestination::AskPasswords() {
  const TFtpParams& p = m_run.Task().FtpPar;
  IRunUi& ui = m_run.Ui();
  m_password = p.Password;
  // Nobody can answer in a run that may not ask: the destination is then not
  // available instead of waiting.
  if (!p.Username.isEmpty() && m_password.isEmpty() &&
      (!m_run.MayAskUser() ||
       !ui.QueryPassword(Tr("FTP connection"),
                         SafeFormat(Tr("Connection to FTP server: %s:%u\r\nfor user: %s\r\n"
                                       "requires a password!"),
                                    p.Host, static_cast<unsigned>(p.Port), p.Username),
                         m_password)))
    return false;
  const TFtpProxyParams& proxy = p.Proxy;
  m_proxyPassword = proxy.Password;
  // No proxy, no proxy user or a stored proxy password: there is nothing to ask for.
  if (proxy.Mode == TFtpProxyType::fpcmNone || proxy.Username.isEmpty() ||
      !m_proxyPassword.isEmpty())
    return true;
  return m_run.MayAskUser() &&
         ui.QueryPassword(
             Tr("FTP connection"),
             SafeFormat(Tr("Connection to FTP proxy server: %s:%u\r\nfor user: %s\r\n"
                           "requires a password!"),
                        proxy.Server, static_cast<unsigned>(proxy.Port), proxy.Username),
             m_proxyPassword);
}

// True when the task asks for no secure mode (0 or less) or the client can do TLS. It needs no
// connection, so SetUp can call it on a bare client.
bool TFtpDestination::SecureModeAvailable(TExtFtp& client) {
  const TFtpParams& p = m_run.Task().FtpPar;
  if (p.SecureMode <= 0) return true;
  if (client.CanUseTls()) {
    m_run.Log().WriteToLog(2, kArrow + Tr("Using secure connection (TLS)"));
    return true;
  }
  // One translated text serves two places: the first %s becomes a space in the log and a line
  // break in the mail.
  const QString pattern =
      Tr("Requested secure connection is not available%son connection with \"%s\"!");
  m_run.Log().WriteToLog(QStringLiteral("  *** ") +
                         SafeFormat(pattern, QStringLiteral(" "), p.Host));
  m_run.AddToMail(QStringLiteral("  *** ") + SafeFormat(pattern, QStringLiteral("\r\n"), p.Host));
  return false;
}

// Reports one failure to the exit code, prompt, mail and log, then drops the client. The client
// goes last because logDetail may have been taken from it. A failure text set earlier is kept, so
// the first cause stays the one shown.
void TFtpDestination::NotAvailable(int Nr, const QString& failure, const QString& logDetail) {
  m_run.SetExitCode(2, Nr);
  m_run.Ui().SetPrompt(failure);
  m_run.AddToMail(QStringLiteral("  *** ") + failure);
  m_run.Log().WriteToLog(
      QStringLiteral("  *** ") + failure +
      (logDetail.isEmpty() ? QString() : QStringLiteral(" (") + logDetail + u')'));
  if (!m_run.HasFailureText()) m_run.SetFailureText(failure);
  m_client.reset();
}

bool TFtpDestination::Connect() {
  TExtFtp& c = *m_client;
  m_run.Ui().SetDestination(FtpUrl(m_run.Task().FtpPar));
  m_run.Ui().SetPrompt(Tr("Trying to connect to FTP server"));
  m_run.Log().WriteToLog(2, kArrow + Tr("Trying to connect to FTP server") + QStringLiteral(": ") +
                                FtpUrl(m_run.Task().FtpPar));
  // A task with 0 or a negative number of attempts still gets one try.
  if (!c.DoConnect(std::max(m_run.Task().FtpPar.ConnAttempts, 1), m_run.MayAskUser())) return false;
  m_run.Ui().SetPrompt(Tr("Connection to FTP server established"));
  m_run.Log().WriteToLog(2, kArrow + Tr("Connection to FTP server established"));
  m_run.Log().WriteToLog(2, kArrow + Tr("User name: ") + c.Username());
  // The session log is shown in the encoding of the names it holds.
  if (m_run.Task().FtpPar.WriteLog) m_run.State().LastFtpEncoding = static_cast<int>(c.Encoding());
  // The facts cost an extra STAT command, so they are fetched only when the log is detailed enough
  // to show them.
  if (m_run.Log().CurrentLogMode() >= 3) LogServerFacts();
  return true;
}

void TFtpDestination::LogServerFacts() {
  TExtFtp& c = *m_client;
  TTaskLog& log = m_run.Log();
  const QString indent(6, u' ');
  const TFtpReply& greeting = c.Session().Greeting();
  // 220 is the FTP reply for a server ready for a new user; another greeting is not logged as a
  // welcome.
  if (greeting.code == 220) {
    log.WriteToLog(3, kArrow + Tr("FTP welcome message:"));
    for (const QString& line : greeting.lines) log.WriteToLog(3, indent + line);
  }
  try {
    const TFtpReply stat = c.Session().Command(QStringLiteral("STAT"));
    // 500 is the reply to a command the server does not know, so there is no status to show.
    if (stat.code != 500) {
      log.WriteToLog(3, kArrow + Tr("FTP status query:"));
      log.WriteToLog(3, indent + Tr("Response code: ") + QString::number(stat.code));
      for (const QString& line : stat.lines) log.WriteToLog(3, indent + line);
    }
  } catch (const EFtpError&) {
    // A server without STAT still serves the backup.
  }
  log.WriteToLog(3, kArrow + Tr("Supported features: ") + c.CapabilitiesString());
}

// Enters the run's destination and, below it, the backup folder of the command if one is given. On
// failure the log, mail and failure text are already filled here, while base and m_baseDir keep
// their old values.
bool TFtpDestination::EnterTaskFolder(QString& base) {
  TExtFtp& c = *m_client;
  QString folder = m_run.RunDestination();
  const QString& buDir = m_run.CommandBackupFolder();
  const auto cannotCreate = [&](const QString& f) {
    const QString text = SafeFormat(Tr("Could not create directory: \"%s\""), f);
    m_run.Log().WriteErrorToLog(1, kGroup, text,
                                Tr("Response code: ") + QString::number(c.LastResponseCode()));
    m_run.AddToMail(QStringLiteral("  *** ") + text);
    m_run.SetFailureText(SafeFormat(Tr("Could not create directory:\r\n\"%s\""), f));
  };
  if (!c.SetRemoteDir(folder)) {
    cannotCreate(folder);
    return false;
  }
  if (buDir.isEmpty()) {
    m_run.Log().WriteToLog(
        3, QStringLiteral("      => ") + Tr("Directory") + QStringLiteral(": ") + folder);
  } else if (IsAbsolutePath(buDir)) {
    m_run.Log().WriteToLog(QStringLiteral("  *** ") + Tr("Invalid FTP destination directory: ") +
                           buDir);
  } else {
    // The path is built on the folder the server reports, not on the one asked for. With the
    // client in "/data" and a backup folder "daily", "/data/daily" is made and entered.
    folder = JoinPath(c.CurrentDir(), buDir);
    if (!c.ForceDir(folder)) {
      cannotCreate(folder);
      return false;
    }
    m_run.Log().WriteToLog(3, kArrow + Tr("Directory") + QStringLiteral(": ") + folder);
  }
  // Later steps come back to m_baseDir after a reconnect or a folder change, so it takes the path
  // as the client reports it.
  m_baseDir = base = c.CurrentDir();
  return true;
}

// The order matters: TLS is checked before the user is asked for a password, and the passwords
// must be known before MakeClient. On a false result m_client is null, so methods that use it
// unchecked, such as EnterDestFolder, must not follow.
bool TFtpDestination::SetUp(int Nr, QString& base) {
  m_client = NewFtpClient();
  if (!SecureModeAvailable(*m_client)) {
    // TLS that cannot be had: nothing is sent to the server in the clear.
    NotAvailable(Nr, Tr("Connection to FTP server failed"), Tr("secure connection not available"));
    return false;
  }
  if (!AskPasswords()) {
    NotAvailable(Nr, Tr("Connection to FTP server failed"), Tr("No password given"));
    return false;
  }
  // The first client only answered the TLS question; this one carries the task's settings and the
  // passwords.
  m_client = MakeClient();
  if (!Connect()) {
    // The client's error text has to be read in the call, since NotAvailable drops the client.
    NotAvailable(Nr, Tr("Connection to FTP server failed"), m_client->IndyError());
    return false;
  }
  if (!EnterTaskFolder(base)) {
    // EnterTaskFolder has already reported the cause, so NotAvailable, which would write a second
    // failure, is not used.
    m_run.SetExitCode(2, Nr);
    m_client.reset();
    return false;
  }
  return true;
}

// Makes the step folder the new m_baseDir, so the timestamp file and later reconnects go there. If
// it cannot be entered, m_baseDir stays as it was.
bool TFtpDestination::EnterStepFolder(const QString& path) {
  m_pendingDir.clear();
  if (!m_client->ForceDir(path)) return false;
  m_baseDir = m_client->CurrentDir();
  return true;
}

namespace {

// Stores the date as the 8 bytes of its floating-point value, lowest byte first, so the file reads
// the same on any machine. A value of 1.0 becomes 00 00 00 00 00 00 F0 3F.
QByteArray TimestampBytes(TDateTime dt) {
  quint64 bits = 0;
  std::memcpy(&bits, &dt, sizeof bits);
  const quint64 le = qToLittleEndian(bits);
  return QByteArray(reinterpret_cast<const char*>(&le), sizeof le);
}

// The reverse of TimestampBytes. A wrong length, an infinity or a NaN gives 0, so damaged content
// cannot reach date arithmetic.
TDateTime TimestampOf(const QByteArray& bytes) {
  if (bytes.size() != 8) return 0;
  quint64 le = 0;
  std::memcpy(&le, bytes.constData(), sizeof le);
  const quint64 bits = qFromLittleEndian(le);
  TDateTime dt = 0;
  std::memcpy(&dt, &bits, sizeof dt);
  return std::isfinite(dt) ? dt : 0;
}

}  // namespace

// The folder loop may have left the client elsewhere or the connection may have dropped, hence the
// reconnect and the change to m_baseDir before a bare file name is used. False can also mean that
// the content was stored but the file's time could not be set.
bool TFtpDestination::WriteFtpTimestampFile(TDateTime dt) {
  if (!m_client || !m_client->ReConnect(m_baseDir, true, true) || !m_client->ChangeToDir(m_baseDir))
    return false;
  QBuffer data;
  // QBuffer ignores setData once it is open, so the bytes go in first.
  data.setData(TimestampBytes(dt));
  if (!data.open(QIODevice::ReadOnly) || m_client->Flush(data, kTimestampName, false) != 0)
    return false;
  return m_client->SetTimeStamp(kTimestampName, dt, false);
}

// Gives 0 for a missing client, folder or file, a failed download and unusable content alike; the
// caller cannot tell these apart.
TDateTime TFtpDestination::ReadFtpTimestampFile() {
  if (!m_client || !m_client->ChangeToDir(m_baseDir) || !m_client->FtpFileExists(kTimestampName))
    return 0;
  QBuffer data;
  if (!data.open(QIODevice::ReadWrite) || m_client->Fill(kTimestampName, data) != 0) return 0;
  return TimestampOf(data.data());
}

// A broken run leaves the timestamp on the server untouched. A failed write is logged as a warning
// and does not raise the error counter here.
void TFtpDestination::FinishBaseFolder(bool write, TDateTime start) {
  if (m_run.RunStatus() == TBuStatus::bsBroken) return;
  if (write && !WriteFtpTimestampFile(start))
    m_run.Log().WriteErrorToLog(
        6, kGroup,
        FileErrorMessage(kFeWarning | kFeFtpWrite, JoinPath(m_baseDir, kTimestampName), QString()),
        Detail());
}

void TFtpDestination::StoreDocument(const QString& local, const QString& dir, const QString& name) {
  if (!m_client || m_run.RunStatus() == TBuStatus::bsBroken) return;
  QFile file(local);
  // The conditions run in order and the first failure gives the code: connection or folder, then
  // the local file, then the upload's own result, where 0 is success. The local file is not opened
  // unless the remote folder has been entered.
  const std::uint32_t code =
      !m_client->ReConnect(m_baseDir, true, false) || !m_client->ForceDir(dir)
          ? kFeError | kFeFtpConnect
      : !file.open(QIODevice::ReadOnly) ? kFeError | kFeRead
                                        : m_client->Flush(file, name, false);
  if (code != 0)
    m_run.Log().WriteErrorToLog(1, kGroup, FileErrorMessage(code, name, QString()), Detail());
}

void TFtpDestination::Release() {
  if (m_client) m_client->Disconnect();
  m_client.reset();
}

QString TFtpDestination::Detail() { return m_client ? m_client->IndyError() : QString(); }

// The deletion works on the client's current folder, so it must not start unless the change to
// dest succeeded.
void TFtpDestination::ClearDestFolder(const QString& dest) {
  TExtFtp& c = *m_client;
  if (!c.ChangeToDir(dest)) return;  // nothing there to empty
  m_run.Ui().UpdatePrompt(TSourceSelection::ssDir, Tr("is being deleted"), dest, 0);
  int deleted = 0;
  // The count is filled even when the deletion breaks off. With 5 files gone and then an error,
  // the counter rises by 5 and both the deletion and the error are reported.
  const bool ok = c.DeleteTree(QString(), false, deleted);
  m_run.Counters().ClearedFiles += deleted;
  m_run.Ui().WriteStatus(
      1, deleted == 0   ? Tr("No files deleted")
         : deleted == 1 ? Tr("1 file deleted")
                        : SafeFormat(Tr("%u files deleted"), static_cast<unsigned>(deleted)));
  if (deleted > 0) {
    const QString text = QStringLiteral("  ->  ") +
                         SafeFormat(Tr("Contents of directory was deleted: \"%s\""), dest);
    m_run.AddToMail(text);
    m_run.Log().WriteToLog(text + FileCountStr(deleted, true));
  }
  if (!ok) {
    const QString text = SafeFormat(Tr("Error deleting contents of directory: \"%s\""), dest);
    m_run.AddToMail(QStringLiteral("  *** ") + text);
    m_run.Log().WriteErrorToLog(1, kGroup, text, Detail());
    m_run.Ui().WriteStatus(1, text);
    ++m_run.Counters().Errors;
  }
}

// Any pending folder is forgotten before the connection is checked and dest is made. On failure
// the error counter rises and m_entryDir still names the previous folder, so a false result must
// keep the caller from storing files.
bool TFtpDestination::EnterDestFolder(const QString& dest) {
  TExtFtp& c = *m_client;
  m_pendingDir.clear();
  if (!c.ReConnect(m_baseDir, true, false) || !c.ForceDir(dest)) {
    m_run.Log().WriteErrorToLog(
        1, kGroup, Tr("Error changing to subdirectory on FTP server: ") + dest, Detail());
    ++m_run.Counters().Errors;
    return false;
  }
  m_entryDir = c.CurrentDir();
  m_run.Log().WriteToLog(
      3, QStringLiteral("      ") + SafeFormat(Tr("Current FTP directory: \"%s\""), m_entryDir));
  return true;
}

void TFtpDestination::FinishDestFolder(const QString& dest) {
  if (!m_client || dest == m_baseDir) return;
  // Settle stands last in the condition below, so it is called only when the task and the run's
  // status allow the clean-up; if it gives false, the empty folders stay.
  TExtFtp& c = *m_client;
  // The folders of per-folder archives stay, as the archives' places.
  if (m_run.Task().EmptyDirs && m_run.Task().DestMode < kFirstZipDestMode &&
      m_run.RunStatus() == TBuStatus::bsOK && Settle(m_run.Counters())) {
    m_run.Ui().UpdatePrompt(TSourceSelection::ssDir, Tr("Deleting empty directories"), dest, 0);
    m_run.Log().WriteToLog(2, kArrow + Tr("Deleting empty directories"));
    int folders = 0;
    // The callback reads the status and the stop button afresh, so a stop during a long clean-up
    // takes effect.
    c.DeleteEmptyDirs(QString(), false, folders, [this] {
      return m_run.RunStatus() != TBuStatus::bsOK || m_run.Ui().Stopped();
    });
    m_run.Log().WriteToLog(3, QStringLiteral("      ") +
                                  (folders == 0   ? Tr("No directory deleted")
                                   : folders == 1 ? Tr("1 directory deleted")
                                                  : SafeFormat(Tr("%u directories deleted"),
                                                               static_cast<unsigned>(folders))));
  }
  // Done whether or not folders were removed: the next source folder starts from m_baseDir with
  // nothing pending.
  m_pendingDir.clear();
  c.ChangeToDir(m_baseDir);
}
