#include "backup/backup_run.h"

#include "backup/backup_log.h"
#include "backup/date_texts.h"
#include "engine/copy_thread.h"
#include "engine/encryption.h"
#include "engine/sendrix.h"
#include "backup/report_mail.h"
#include "foundation/file_time.h"
#include "foundation/task_placeholders.h"
#include "foundation/translate.h"
#include "platform/logind.h"

namespace {

// Stands in for the external programs until they can be run: a program that is
// switched on is reported as not started, so that a run that depends on it does not
// go ahead as if it had run.
class TUnavailablePrograms final : public IExternalPrograms {
 public:
  explicit TUnavailablePrograms(TBackupRun& run) : m_run(run) {}
  TProgramOutcome RunExternalProgram(const TExternalProg& prog, TInteraction, int) override {
    if (prog.Command.isEmpty() || !(prog.Wait & TExternalProg::kProgActive)) return {};
    m_run.Log().WriteToLog(1, QStringLiteral("  ### ") + Tr("External programs are not available"));
    constexpr std::uint32_t kErrorNotSupported = 50;
    return {2, kErrorNotSupported};
  }
  QString ExpandProgramPlaceholders(const QString& command, const QString&) override {
    return command;
  }
  void CancelProgram() override {}

 private:
  TBackupRun& m_run;
};

}  // namespace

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
    m_ownPrograms = std::make_unique<TUnavailablePrograms>(*this);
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
