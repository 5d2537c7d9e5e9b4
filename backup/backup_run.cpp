// One file of TBackupRun, which has a file per phase of the run (why: backup_run.h).
// This one holds the construction of the run with its defaults and the small
// helpers that every phase uses.
#include "backup/backup_run.h"

#include "backup/copy_pool.h"
#include "backup/external_programs.h"
#include "backup/ftp_destination.h"
#include "backup/zip_run.h"
#include "engine/copy_thread.h"
#include "engine/encryption.h"
#include "engine/net/sendrix.h"
#include "foundation/file_time.h"
#include "foundation/task_placeholders.h"
#include "foundation/translate.h"
#include "foundation/volume_paths.h"
#include "platform/logind.h"
#include "runkit/report_mail.h"
#include "task/backup_log.h"
#include "task/date_texts.h"

TBackupRun::TBackupRun(TRunServices services) : m_services(std::move(services)) {
  TProgramState& state = m_services.state ? *m_services.state : ProgramState();
  if (!m_services.disk) m_services.disk = &RealFileSystem();
  ITaskLogHost* logHost = m_services.logHost;
  if (!logHost) {
    m_ownLogHost = std::make_unique<TQuietTaskLogHost>(GetLogFolder(state), false);
    logHost = m_ownLogHost.get();
  }
  m_logHost = logHost;
  m_context = std::make_unique<TRunContext>(state, *logHost, m_services.ui, m_services.clock);
  m_copies = std::make_unique<TCopiesInFlight>(*this);
  if (!m_services.taskServices) {
    auto quiet = std::make_unique<TQuietTaskServices>(state);
    quiet->LogSink = [this](const QString& line) { Log().WriteToLog(1, line); };
    m_ownTaskServices = std::move(quiet);
    m_services.taskServices = m_ownTaskServices.get();
  }
  m_taskServices = m_services.taskServices;
  TSendrix* mailer = m_services.mailer;
  if (!mailer) {
    m_ownMailer = std::make_unique<TSendrix>();
    mailer = m_ownMailer.get();
  }
  m_mail = std::make_unique<TReportMail>(*mailer, Log(), state, m_services.mailUi);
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
}

TBackupRun::~TBackupRun() = default;

std::unique_ptr<TEncryption> TBackupRun::MakeEncryption() const {
  // The task's buffer size as the copies take it: a size below 64 KiB (or a negative
  // one from a damaged task file) does not size the work buffer.
  return std::make_unique<TEncryption>(Task().ActPwd.toUtf8(), GetAesKeyMode(),
                                       CopyBufferSize(-1, Task().TaskBufferSize));
}

QString TBackupRun::ReadName(const QString& sourceName) const {
  return m_command.ReplSourceDrv.isEmpty()
             ? sourceName
             : ReplaceDriveByMapping(sourceName, m_command.ReplSourceDrv);
}

void TBackupRun::ForgetLastRun() {
  SetStartTime(QDateTime());
  Context().ResetCounters();
  StatusText.clear();
  Log().ForgetErrorLines();
}

TDateTime TBackupRun::Today() const { return Heute != 0 ? Heute : QtToDateTime(Now()); }

void TBackupRun::WMPauseCopy(bool pause) { m_copies->Pause(pause); }

void TBackupRun::WMCancelCopy(bool allTasks) {
  m_copies->Cancel();
  BuStatus = allTasks ? TBuStatus::bsCancelAll : TBuStatus::bsCanceled;
}

void TBackupRun::WMCancelProgram() { m_programs->CancelProgram(); }
