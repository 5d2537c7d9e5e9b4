// The backup job: loads a task file into the runner, opens its log, runs it and
// writes the results back into the task file.
#include <QFileInfo>

#include "backup/backup_run.h"
#include "backup/source_scan.h"
#include "backup/task_file.h"
#include "foundation/drives.h"
#include "backup/date_texts.h"
#include "foundation/volume_paths.h"
#include "foundation/long_path.h"
#include "foundation/path_utils.h"
#include "foundation/program_texts.h"
#include "foundation/safe_format.h"
#include "backup/missing_task.h"
#include "foundation/task_placeholders.h"
#include "foundation/translate.h"

bool TBackupRun::ExtActive(std::uint32_t PreFlags, std::uint32_t PostFlags) {
  return ((PreFlags | PostFlags) & TExternalProg::kProgActive) != 0;
}

QString TBackupRun::SourceVolumeLabel() const {
  if (m_task->Dirs.empty()) return QString();
  QString label;
  return GetVolumeLabel(GetPathRoot(m_task->Dirs.front()->SPath), label) ? label : QString();
}

QString TBackupRun::GetRunDestination() {
  if (m_task->BuFtp) return QString();
  return ReplaceVolumePlaceholders(m_task->Destination, SourceVolumeLabel(), m_task->BackupCount,
                                   TNameContext{m_state});
}

QString TBackupRun::RunDescription(int Nr, const QString& ATaskPath) const {
  if (Nr > 0) {
    const TAutoTask* autoTask = AutoTaskOf(Nr);
    return SafeFormat(Tr("Automatic backup %u: "), Nr) + (autoTask ? autoTask->TaskName : QString());
  }
  if (ATaskPath.isEmpty()) return Tr("New backup task");
  return Tr("Backup task") + QStringLiteral(": ") + MakeRelativePath(m_state->TaskFolder, ATaskPath);
}

TAutoTask* TBackupRun::AutoTaskOf(int nr) const {
  if (nr < 1 || !Host.AutoTasks || nr > static_cast<int>(Host.AutoTasks->size())) return nullptr;
  return &(*Host.AutoTasks)[static_cast<size_t>(nr - 1)];
}

void TBackupRun::SetExitCode(int code, int nr) {
  m_exitCode = code;
  Host.FailedTask = nr;
}

TBuResult TBackupRun::DoBackupJob(int Nr, TInteraction InterAct, TThreadPriority Priority,
                                  const QString& ATaskPath) {
  m_task->ClearDirList();
  m_exitCode = 0;
  BuStatus = TBuStatus::bsOK;
  if (!ExtFileExists(ATaskPath, true)) {
    const TAutoTask* autoTask = AutoTaskOf(Nr);
    m_exitCode = 1;
    Host.FailedTask = Nr;
    return ReportMissingTask(*m_log, *m_logHost, *m_state, Nr,
                             autoTask ? autoTask->TaskName : QString(), InterAct, ATaskPath);
  }
  TBuResult result = TBuResult::brError;
  const bool prompting =
      InterAct == TInteraction::iaPrompt || InterAct == TInteraction::iaErrorPrompt;
  const bool quiet = IsQuietMode(InterAct);
  if (quiet) m_ui->StartIconAnimate(u'B');
  m_task->CmdTmPeriod = m_command.CmdTmPeriod;
  m_task->ReplSourceDir = m_command.ReplSourceDir;
  m_task->CmdAltUser = {m_command.AltUser, m_command.AltPassword};
  TTaskFile taskFile(*m_task, *m_taskServices, *m_state);
  if (!taskFile.LoadTask(ATaskPath, true, InterAct)) {
    // A task that cannot be loaded is an invalid configuration for the caller too.
    SetExitCode(6, Nr);
    m_log->CheckLogError(m_log->OpenLogFile(1, QString(), false), prompting);
    m_log->InitLog(Tr("Data backup"));
    m_log->BeginLog(Now(), RunDescription(Nr, ATaskPath));
    m_log->WriteToLog(QStringLiteral("  *** ") + Tr("Invalid task configuration") +
                      QStringLiteral(": ") + ATaskPath);
    m_log->WriteToLog(QStringLiteral("      -> ") +
                      Tr("The task file cannot be read, or the medium of a source directory was not inserted"));
  } else {
    m_task->ActTaskName = ATaskPath;
    TSourceScanner(*m_task, *m_taskServices).ScanDirEntries(m_task->ScanDirs, !quiet);
    const bool mailLog = m_task->MailMode != TMailMode::mmNone &&
                         m_task->MailData.LogMode != TMailMode::mmNone;
    const QString logName =
        m_task->TaskLogName.isEmpty()
            ? QString()
            : m_taskServices->TaskLogFile(m_task->TaskLogName, m_task->LoadedTaskName,
                                          GetRunDestination(), SourceVolumeLabel(),
                                          m_task->BackupCount);
    m_log->CheckLogError(m_log->OpenLogFile(m_task->TaskProtMode, logName, mailLog), prompting);
    m_task->ZipName =
        MakeZipName(m_command.CmdZip.isEmpty() ? m_task->UserZipName : m_command.CmdZip);
    CopyPriority = Priority;
    result = RunBackup(Nr, ATaskPath, InterAct);
    if (result != TBuResult::brError && m_task->ReplSourceDir.isEmpty())
      taskFile.UpdateTaskFile(ATaskPath, QtToDateTime(StartTime));
  }
  if (quiet) m_ui->StopIconAnimate();
  // The run's own code joins the program's; a clean run leaves an earlier failure.
  if (m_exitCode != 0) m_state->ProgramExitCode = m_exitCode;
  m_log->CloseLogFile(true, m_exitCode);
  return result;
}
