#include "app/batch_jobs.h"

#include <QFileInfo>

#include "foundation/translate.h"

TBatchJobs::TBatchJobs(TProgramState& state, ITaskLogHost& host, std::vector<TAutoTask>& autoTasks)
    : m_state(state),
      m_host(host),
      m_log(state, host),
      m_ui([this](const QString& line) { m_run.Log().WriteToLog(1, line); }),
      m_run(Services(host)) {
  m_run.Host.AutoTasks = &autoTasks;
}

TRunServices TBatchJobs::Services(ITaskLogHost& host) {
  TRunServices services;
  services.state = &m_state;
  services.ui = &m_ui;
  services.logHost = &host;
  return services;
}

void TBatchJobs::SetCommandValues(const TJobCommandValues& values) {
  m_log.CmdProtMode = values.CmdProtMode;
  m_run.Log().CmdProtMode = values.CmdProtMode;
  m_run.SetCommandValues(values);
}

TBuResult TBatchJobs::DoBackupJob(int nr, TInteraction interAct, TThreadPriority priority,
                                  const QString& taskPath) {
  return m_run.DoBackupJob(nr, interAct, priority, taskPath);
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
