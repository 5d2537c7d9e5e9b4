#include "backup/backup_run.h"

#include "backup/backup_log.h"
#include "backup/date_texts.h"
#include "backup/external_programs.h"
#include "engine/copy_thread.h"
#include "engine/encryption.h"
#include "engine/net/sendrix.h"
#include "backup/report_mail.h"
#include "foundation/file_time.h"
#include "foundation/task_placeholders.h"
#include "foundation/translate.h"
#include "platform/logind.h"

TBackupRun::TBackupRun(TRunServices services) : m_services(std::move(services)) {
  m_state = m_services.state ? m_services.state : &ProgramState();
  m_clock = m_services.clock ? m_services.clock : [] { return QDateTime::currentDateTime(); };
  if (!m_services.taskServices) {
    m_ownTaskServices = std::make_unique<TQuietTaskServices>(*m_state);
    m_services.taskServices = m_ownTaskServices.get();
  }
  m_taskServices = m_services.taskServices;
  ITaskLogHost* logHost = m_services.logHost;
  if (!logHost) {
    m_ownLogHost = std::make_unique<TQuietTaskLogHost>(GetLogFolder(*m_state), false);
    logHost = m_ownLogHost.get();
  }
  m_logHost = logHost;
  m_log = std::make_unique<TTaskLog>(*m_state, *logHost);
  TSendrix* mailer = m_services.mailer;
  if (!mailer) {
    m_ownMailer = std::make_unique<TSendrix>();
    mailer = m_ownMailer.get();
  }
  m_mail = std::make_unique<TReportMail>(*mailer, *m_log, *m_state);
  if (!m_services.ui) {
    m_ownUi = std::make_unique<TQuietRunUi>(
        [this](const QString& line) { m_log->WriteToLog(1, line); });
    m_services.ui = m_ownUi.get();
  }
  m_ui = m_services.ui;
  if (!m_services.programs) {
    m_ownPrograms = MakeExternalPrograms(*this);
    m_services.programs = m_ownPrograms.get();
  }
  m_programs = m_services.programs;
  if (!m_services.inhibit) {
    m_services.inhibit = [](bool display) {
      return InhibitSleep(QStringLiteral("Korvane"), Tr("Backup in progress"), display);
    };
    m_services.releaseInhibit = [](int descriptor) { ReleaseSleepInhibitor(descriptor); };
  }
  m_task = std::make_unique<TBackupTask>(ClockDateTime());
}

TBackupRun::~TBackupRun() = default;

TDateTime TBackupRun::ClockDateTime() const {
  return QtToDateTime(m_clock());
}
