/*
 * Settles each service of a tool run on the caller's object or a default, then brackets the work:
 * exit code cleared, inhibitor taken, log opened, work done, failure shown, log closed, inhibitor
 * released. The log is built before the report mail and the quiet interface, as both are handed
 * it. A run that does not take place goes through LeaveTrace instead, which puts one line into
 * both log and mail.
 */
#include "tools/tool_run_frame.h"

#include "engine/net/sendrix.h"
#include "foundation/task_placeholders.h"
#include "foundation/translate.h"
#include "platform/logind.h"
#include "task/ftp_params.h"

TToolRunFrame::TToolRunFrame(TRestoreServices services, QString inhibitReason)
    : m_services(std::move(services)), m_inhibitReason(std::move(inhibitReason)) {
  m_state = m_services.state ? m_services.state : &ProgramState();
  ITaskLogHost* host = m_services.logHost;
  if (!host) {
    m_ownLogHost = std::make_unique<TQuietTaskLogHost>(GetLogFolder(*m_state), false);
    host = m_ownLogHost.get();
  }
  m_log = std::make_unique<TTaskLog>(*m_state, *host);
  TSendrix* mailer = m_services.mailer;
  if (!mailer) {
    m_ownMailer = std::make_unique<TSendrix>();
    mailer = m_ownMailer.get();
  }
  m_mail = std::make_unique<TReportMail>(*mailer, *m_log, *m_state, m_services.mailUi);
  m_ui = m_services.ui;
  if (!m_ui) {
    // The lambda reaches m_log through this at each call, so the frame has to stay at its address;
    // the deleted copy constructor keeps it there.
    m_ownUi =
        std::make_unique<TQuietRunUi>([this](const QString& line) { m_log->WriteToLog(1, line); });
    m_ui = m_ownUi.get();
  }
  m_toolUi = m_services.toolUi ? m_services.toolUi : &m_quietToolUi;
  m_volumes = m_services.volumes ? m_services.volumes : &DefaultVolumeSystem();
  m_disk = m_services.disk ? m_services.disk : &RealFileSystem();
  if (!m_services.clock) m_services.clock = [] { return QDateTime::currentDateTime(); };
  // The two functions are replaced as a pair, because a descriptor of the default inhibitor has to
  // go back to its own release. A releaseInhibit given without inhibit is therefore overwritten.
  if (!m_services.inhibit) {
    m_services.inhibit = [this](bool display) {
      return InhibitSleep(QStringLiteral("Korvane"), m_inhibitReason, display);
    };
    m_services.releaseInhibit = [](int descriptor) { ReleaseSleepInhibitor(descriptor); };
  }
}

TToolRunFrame::~TToolRunFrame() { Release(); }

void TToolRunFrame::SetExitCode(int code) {
  m_exitCode = code;
  if (code != 0) m_state->ProgramExitCode = code;
}

void TToolRunFrame::Inhibit() {
  // Gives back a descriptor still held, which the assignment below would otherwise lose.
  Release();
  m_inhibitor = m_services.inhibit(true);
}

TBuResult TToolRunFrame::RunInTaskLog(int logMode, const QString& logName, const QString& taskFile,
                                      TMailMode mailMode, const TMailData& mailData,
                                      const QString& action,
                                      const std::function<TBuResult(QString& message)>& run) {
  SetExitCode(0);
  Inhibit();
  OpenTaskLog(logMode, logName, taskFile, mailMode, mailData, false, action);
  QString message;
  const TBuResult result = run(message);
  if (result == TBuResult::brError && ExitCode() != 5) Ui().ErrorMsg(message, 0);
  // The exit code is read after run has returned, so the log closes with the code that run set,
  // not the 0 from the start.
  Log().CloseLogFile(false, ExitCode());
  Release();
  return result;
}

void TToolRunFrame::Release() {
  // Negative means nothing is held, so the destructor's call after RunInTaskLog has released does
  // nothing. Descriptor 0 counts as held and is released.
  if (m_inhibitor < 0) return;
  if (m_services.releaseInhibit) m_services.releaseInhibit(m_inhibitor);
  m_inhibitor = -1;
}

void TToolRunFrame::LeaveTrace(const QString& desc, const QString& message, TMailMode mailMode,
                               const TMailData& mailData, const QString& action,
                               const QString& subject, const QString& taskFile,
                               TInteraction iaMode) {
  // The clock is read once, so that log and mail carry the same time.
  const QDateTime now = Now();
  const QString line = QStringLiteral("  *** ") + message;
  m_log->BeginLog(now, desc);
  m_log->WriteToLog(line);
  m_mail->InitMail(mailMode, now, action, desc);
  m_mail->AddToMail(mailMode, line);
  m_mail->SendMail(mailMode, mailData, now, now, taskFile, subject, line,
                   QStringLiteral("  ") + Tr("Status: ") + message, true, iaMode);
}

void TToolRunFrame::OpenTaskLog(int logMode, const QString& logName, const QString& taskFile,
                                TMailMode mailMode, const TMailData& mailData, bool quiet,
                                const QString& action) {
  const bool mailLog = mailMode != TMailMode::mmNone && mailData.LogMode != TMailMode::mmNone;
  m_log->CheckLogError(m_log->OpenLogFile(logMode, ExpandLogName1(logName, taskFile), mailLog),
                       !quiet);
  // Reached even when the log file could not be opened, since the result of the check does not
  // stop the run.
  m_log->InitLog(action);
}

QString TToolRunFrame::FtpConnectionFailed(const TFtpParams& ftp) {
  return Tr("Connection to FTP server failed") + QStringLiteral(": ") + FtpUrl(ftp);
}
