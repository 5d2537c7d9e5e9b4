#include "tools/ftp_tool_session.h"

#include "backup/ftp_connection.h"
#include "engine/net/ftp_threads.h"
#include "foundation/file_time.h"
#include "foundation/safe_format.h"
#include "foundation/translate.h"
#include "foundation/volume_paths.h"

bool IsPlainListedName(const QString& name) {
  if (name.isEmpty() || name == u"." || name == u"..") return false;
  return !name.contains(u'/') && !name.contains(u'\\') && !name.contains(QChar(0));
}

qint64 ListedUnixTime(const TFtpFileInfo& info) {
  // Below a tenth of a day a time counts as not given.
  constexpr double kNoTime = 0.1;
  if (info.FModifiedDateGMT >= kNoTime) return DateTimeToUnixTime(info.FModifiedDateGMT);
  if (info.FModifiedDate >= kNoTime) return FileTimeToUnixTime(LocalDateTimeToFileTime(info.FModifiedDate));
  return 0;
}

TFtpListedForm FtpListedForm(const QString& name, bool gzip, bool zip, bool enc) {
  const auto endsWith = [&](const char* ext) { return name.endsWith(QLatin1String(ext), Qt::CaseInsensitive); };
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

QString DriveFolderName(const QString& ident) {
  QString folder = VolumeRelativePath(ident, QStringLiteral("/"));
  folder.chop(1);
  return folder;
}

QString FtpFolderOrigin(const QString& folder, const QString& driveFolder) {
  const QStringList parts = folder.split(u'/', Qt::SkipEmptyParts);
  const qsizetype drive = driveFolder.isEmpty() ? -1 : parts.indexOf(driveFolder);
  if (drive < 0) return {};
  return QStringLiteral("/") + parts.mid(drive + 1).join(u'/');
}

TFtpToolSession::TFtpToolSession(const TFtpParams& params) : m_params(params) {}

TFtpToolSession::~TFtpToolSession() { Close(); }

bool TFtpToolSession::Open() {
  if (!OpenFtpConnection(m_params, m_client)) return false;
  m_tls = m_client->Session().TlsInUse();
  return true;
}

bool TFtpToolSession::Reopen() {
  if (!m_client) return Open();
  m_client->Disconnect();
  return m_client->DoConnect(std::max(m_params.ConnAttempts, 1), false) && m_client->SetRemoteDir(m_params.Directory);
}

void TFtpToolSession::Close() {
  if (m_client) m_client->Disconnect();
}

bool TFtpToolSession::KeepAlive() {
  return m_client && m_client->ReConnect(m_client->CurrentDir(), true, false);
}

std::uint32_t TFtpToolSession::RunWorker(TReadFtpThread& worker, IRunUi& ui, QString& error) {
  constexpr int kWaitStepMs = 100;
  worker.SetOverwrite(true);
  worker.SetOnProgress([&ui](TFileAction action, qint64, bool) { ui.SetAction(action); });
  m_worker = &worker;
  worker.Start();
  while (!worker.WaitFor(kWaitStepMs)) ui.ProcessMessages();
  m_worker = nullptr;
  const std::uint32_t code = worker.ErrorCode();
  error = code == 0 ? QString() : !worker.SysErrorMsg().isEmpty() ? worker.SysErrorMsg() : m_client->IndyError();
  return code;
}

void TFtpToolSession::PauseWorker(bool pause) {
  if (m_worker && !m_worker->Done()) m_worker->SetPaused(pause);
}

void TFtpToolSession::CancelWorker() {
  if (m_worker && !m_worker->Done()) {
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
  const QString pattern = Tr("Requested secure connection is not available%son connection with \"%s\"!");
  log.WriteToLog(QStringLiteral("  *** ") + SafeFormat(pattern, QStringLiteral(" "), m_params.Host));
  mail.AddToMail(mailMode, QStringLiteral("  *** ") + SafeFormat(pattern, QStringLiteral("\r\n"), m_params.Host));
}

QString TFtpToolSession::ConnectionFailedText() { return Tr("Connection to FTP server failed"); }

QString TFtpToolSession::ConnectionLostText() { return Tr("FTP connection lost!"); }
