/*
 * Runs the four kinds of task files and closes each start with one summary on the terminal.
 * Backups share a single runner that lives as long as the object, while restore, verify and
 * clean-up starts each build a new runner that is kept until the next of its kind. The steps are
 * alike in each case: wire services and error lines, run, turn a refused after-run action into a
 * failing exit code, then fill the summary from the run's counters and log. SetCommandValues has
 * to come before the starts, because the tool runs copy the CmdProtMode it leaves in m_log.
 */
#include "app/batch_jobs.h"

#include <QFileInfo>
#include <algorithm>
#include <chrono>

#include "backup/dest_sync.h"
#include "foundation/program_texts.h"
#include "foundation/safe_format.h"
#include "foundation/translate.h"
#include "platform/logind.h"
#include "platform/terminal.h"

namespace {

// The session manager's action behind an after-run code of the final status.
TPowerAction AfterRunPowerAction(int code) {
  // Only 10, 11 and 12 are told apart; a code for another action would be checked as a power-off
  // until it gets its own case.
  switch (code) {
    case 10:
      return TPowerAction::TerminateSession;
    case 11:
      return TPowerAction::Suspend;
    case 12:
      return TPowerAction::Hibernate;
    default:
      return TPowerAction::PowerOff;
  }
}

qint64 SteadyMilliseconds() {
  // The steady clock does not jump when the system time is set, so only differences between two
  // values mean anything.
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

// Members are built in the order of the header, so m_run must stay declared after the members
// Services reads: m_ui, m_windowMailUi, m_mailer and m_snapshots. The line callback of m_ui names
// m_run before it exists, which works because it is only stored here. The two window interfaces of
// tool runs are kept as a pair: when one is null, both become null.
TBatchJobs::TBatchJobs(TProgramState& state, ITaskLogHost& host, std::vector<TAutoTask>& autoTasks,
                       std::FILE* err, IRunUi* windowUi, TQuietTaskServices* windowServices,
                       IToolRunUi* windowToolUi, IReportMailUi* windowMailUi)
    : m_state(state),
      m_host(host),
      m_log(state, host),
      m_ui([this](const QString& line) { m_run.Log().WriteToLog(1, line); }, err,
           IsTerminal(err) ? TerminalColumns(err) : 0, SteadyMilliseconds),
      m_windowUi(windowToolUi ? windowUi : nullptr),
      m_windowToolUi(windowUi ? windowToolUi : nullptr),
      m_windowMailUi(windowUi ? windowMailUi : nullptr),
      m_run(Services(host, windowUi, windowServices)) {
  m_run.SetAutoTasks(&autoTasks);
  auto errorLine = [this](const QString& line) { m_ui.ErrorLine(line); };
  m_run.Log().ErrorLineSink = errorLine;
  m_log.ErrorLineSink = errorLine;
  m_ui.SetActionCheck([](int code) { return PowerActionPossible(AfterRunPowerAction(code)); });
}

// Runs while m_run is still being built, so it may store callbacks that use m_run but must not
// call them. Backup runs take windowUi itself, not m_windowUi, and so keep their window even when
// no windowToolUi was given.
TRunServices TBatchJobs::Services(ITaskLogHost& host, IRunUi* windowUi,
                                  TQuietTaskServices* windowServices) {
  TRunServices services;
  services.state = &m_state;
  services.ui = windowUi ? windowUi : &m_ui;
  // The scan's lines go to the run's log, as those of the run's own quiet services do.
  if (windowServices)
    windowServices->LogSink = [this](const QString& line) { m_run.Log().WriteToLog(1, line); };
  services.taskServices = windowServices;
  services.logHost = &host;
  services.mailUi = m_windowMailUi;
  services.mailer = m_mailer.get();
  services.snapshots = &m_snapshots;
  return services;
}

void TBatchJobs::SetCommandValues(const TJobCommandValues& values) {
  // m_log holds the value for later tool runs, whose logs do not exist yet; the backup runner's
  // log already exists and gets it at once.
  m_log.CmdProtMode = values.CmdProtMode;
  m_run.Log().CmdProtMode = values.CmdProtMode;
  m_run.SetCommandValues(values);
}

TBuResult TBatchJobs::DoBackupJob(int nr, TInteraction interAct, TThreadPriority priority,
                                  const QString& taskPath) {
  // A task that does not get as far as its run shows no amounts of an earlier one.
  m_run.ForgetLastRun();
  const TBuResult result = m_run.DoBackupJob(nr, interAct, priority, taskPath);
  // An after-run action that cannot be carried out fails the start that asked for it.
  int exitCode = m_run.ExitCode();
  // Only an exit code of 0 is replaced, so the run's own failure stays visible: 0 becomes
  // kExitActionFailed, a 2 stays 2. The returned result is not changed by a refusal.
  if (m_ui.ActionRefused() && exitCode == 0) {
    exitCode = kExitActionFailed;
    m_state.ProgramExitCode = exitCode;
  }
  Summarize(taskPath, exitCode);
  return result;
}

void TBatchJobs::Summarize(const QString& taskPath, int exitCode) {
  TTaskSummary summary;
  summary.Description = Tr("Backup task") + QStringLiteral(": ") + taskPath;
  summary.ExitCode = exitCode;
  // The run's own status text comes first, then the text of a nonzero exit code, then OK.
  summary.Status = !m_run.RunStatusText().isEmpty() ? m_run.RunStatusText()
                   : summary.ExitCode != 0          ? BackupResultText(summary.ExitCode)
                                                    : Tr("OK");
  // Without a valid start Amounts stays empty, so the summary does not show zeros for a run that
  // never began.
  if (m_run.RunStart().isValid()) {
    summary.Amounts = CopyProgressStr(m_run.Counters().CopiedFiles, m_run.Counters().TotalFiles,
                                      m_run.Counters().CopiedBytes, m_run.Counters().TotalBytes);
    if (m_run.Synchronised())
      summary.Amounts += QStringLiteral(", ") + SyncDeletedText(m_run.Counters().DeletedFiles);
  }
  // What the log shows: a run that stopped (a full disk) before it booked the error of
  // its last file still wrote the error line.
  summary.Errors = std::max(m_run.Counters().Errors, m_run.Log().ErrorLines());
  // The larger of the two again: 2 counted warnings and 3 warning lines in the log give 3.
  summary.Warnings = std::max(m_run.Counters().Warnings, m_run.Log().WarningLines());
  summary.LogFile = m_run.Log().LastLogFile();
  m_ui.TaskSummary(summary);
}

TBuResult TBatchJobs::StartRestoreJob(const QString& taskFile, int waitTime, int selAction,
                                      TInteraction mode) {
  // The new run is complete before the assignment destroys the previous one, so nothing may hold
  // on to the counters or log of an earlier restore.
  m_restore = std::make_unique<TRestoreRun>(ToolServices(mode));
  m_restore->Log().ErrorLineSink = [this](const QString& line) { m_ui.ErrorLine(line); };
  m_restore->Log().CmdProtMode = m_log.CmdProtMode;
  // The leading "::" is needed, since the plain name would find this method instead of the free
  // function.
  const TBuResult result = ::StartRestoreJob(*m_restore, taskFile, waitTime, selAction, mode);
  const int exitCode = ToolExitCode(m_restore->ExitCode());
  TTaskSummary summary;
  summary.Description = Tr("Restore task") + QStringLiteral(": ") + taskFile;
  summary.Status = m_restore->StatusText.isEmpty() ? Tr("OK") : m_restore->StatusText;
  // Processed includes the files that failed: 10 processed with 2 errors are shown as 8 restored.
  summary.Amounts = SafeFormat(Tr("%u files restored"),
                               m_restore->Counters.Processed - m_restore->Counters.Errors);
  summary.Errors = m_restore->Counters.Errors;
  summary.Warnings = m_restore->Counters.Warnings;
  summary.LogFile = m_restore->Log().LastLogFile();
  summary.ExitCode = exitCode;
  m_ui.TaskSummary(summary);
  return result;
}

TRestoreServices TBatchJobs::ToolServices(TInteraction mode) {
  TRestoreServices services;
  services.state = &m_state;
  // A window run needs windows and a mode that is not quiet. Testing m_windowUi is enough for
  // m_windowToolUi too, as the constructor keeps them as a pair; m_windowMailUi may still be null.
  const bool windows = m_windowUi && !IsQuietMode(mode);
  services.ui = windows ? m_windowUi : &m_ui;
  services.toolUi = windows ? m_windowToolUi : nullptr;
  services.mailUi = windows ? m_windowMailUi : nullptr;
  // The run only borrows the mailer. m_mailer is declared before the runs and is therefore
  // destroyed after them.
  services.mailer = m_mailer.get();
  services.logHost = &m_host;
  return services;
}

// Call it after the run has returned, when a refusal is known; it also updates the program's exit
// code.
int TBatchJobs::ToolExitCode(int exitCode) {
  if (m_ui.ActionRefused() && exitCode == 0) {
    exitCode = kExitActionFailed;
    m_state.ProgramExitCode = exitCode;
  }
  return exitCode;
}

TBuResult TBatchJobs::StartVerifyJob(const QString& taskFile, int logMode, int waitTime,
                                     int selAction, TInteraction mode) {
  m_verify = std::make_unique<TVerifyRun>(ToolServices(mode));
  m_verify->Log().ErrorLineSink = [this](const QString& line) { m_ui.ErrorLine(line); };
  m_verify->Log().CmdProtMode = m_log.CmdProtMode;
  const TBuResult result =
      ::StartVerifyJob(*m_verify, taskFile, logMode, waitTime, selAction, mode);
  TTaskSummary summary;
  summary.Description = Tr("Verify task") + QStringLiteral(": ") + taskFile;
  summary.Status = m_verify->StatusText.isEmpty() ? Tr("OK") : m_verify->StatusText;
  summary.Amounts = SafeFormat(Tr("%u files verified"), m_verify->Counters.Verified);
  summary.Errors = m_verify->Counters.Errors;
  // Files that were not found are reported as warnings, apart from the errors.
  summary.Warnings = m_verify->Counters.NotFound;
  summary.LogFile = m_verify->Log().LastLogFile();
  summary.ExitCode = ToolExitCode(m_verify->ExitCode());
  m_ui.TaskSummary(summary);
  return result;
}

TBuResult TBatchJobs::StartCleanupJob(const QString& taskFile, int waitTime, int selAction,
                                      TInteraction mode) {
  m_cleanup = std::make_unique<TCleanupRun>(ToolServices(mode));
  m_cleanup->Log().ErrorLineSink = [this](const QString& line) { m_ui.ErrorLine(line); };
  m_cleanup->Log().CmdProtMode = m_log.CmdProtMode;
  const TBuResult result = ::StartCleanupJob(*m_cleanup, taskFile, waitTime, selAction, mode);
  TTaskSummary summary;
  summary.Description = Tr("Cleanup task") + QStringLiteral(": ") + taskFile;
  summary.Status = m_cleanup->StatusText.isEmpty() ? Tr("OK") : m_cleanup->StatusText;
  // Counts deleted files only; Warnings is not set for a clean-up and keeps its default.
  summary.Amounts = SafeFormat(Tr("%u files deleted"), m_cleanup->Counters.Files);
  summary.Errors = m_cleanup->Counters.Errors;
  summary.LogFile = m_cleanup->Log().LastLogFile();
  summary.ExitCode = ToolExitCode(m_cleanup->ExitCode());
  m_ui.TaskSummary(summary);
  return result;
}
