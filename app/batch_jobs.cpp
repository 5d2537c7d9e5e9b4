#include "app/batch_jobs.h"

#include <QFileInfo>

#include "backup/missing_task.h"
#include "foundation/translate.h"

TBatchJobs::TBatchJobs(TProgramState& state, ITaskLogHost& host, std::function<QString(int)> autoTaskName)
    : m_state(state), m_host(host), m_autoTaskName(std::move(autoTaskName)), m_log(state, host) {}

void TBatchJobs::SetCommandValues(const TJobCommandValues& values) { m_log.CmdProtMode = values.CmdProtMode; }

TBuResult TBatchJobs::DoBackupJob(int nr, TInteraction interAct, TThreadPriority, const QString& taskPath) {
  m_status = TBuStatus::bsOK;
  if (!QFileInfo::exists(taskPath))
    return ReportMissingTask(m_log, m_host, m_state, nr, nr > 0 ? m_autoTaskName(nr) : QString(), interAct,
                             taskPath);
  return NotAvailable(Tr("Data backup"), taskPath, interAct);
}

TBuResult TBatchJobs::StartRestoreJob(const QString& taskFile, int, int, TInteraction mode) {
  return NotAvailable(Tr("Restore"), taskFile, mode);
}

TBuResult TBatchJobs::StartVerifyJob(const QString& taskFile, int, int, int, TInteraction mode) {
  return NotAvailable(Tr("Verify"), taskFile, mode);
}

TBuResult TBatchJobs::StartCleanupJob(const QString& taskFile, int, int, TInteraction mode) {
  return NotAvailable(Tr("Cleanup"), taskFile, mode);
}

TBuResult TBatchJobs::NotAvailable(const QString& action, const QString& taskFile, TInteraction mode) {
  m_state.ProgramExitCode = 5;
  const bool prompting = mode == TInteraction::iaPrompt || mode == TInteraction::iaErrorPrompt;
  m_log.CheckLogError(m_log.OpenLogFile(1, QString(), false), prompting);
  m_log.InitLog(action);
  m_log.BeginLog(m_host.Now(), taskFile);
  const QString text = Tr("This program cannot run this task: its engine is not part of it.");
  m_log.WriteToLog(QStringLiteral("  *** ") + text);
  if (mode != TInteraction::iaQuiet) m_host.ShowError(text, prompting ? 0 : m_state.ProgramSettings.ViewSettings.AutoWaitTime);
  m_log.CloseLogFile(true);
  return TBuResult::brError;
}
