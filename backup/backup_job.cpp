// One file of TBackupRun, which has a file per phase of the run (why: backup_run.h).
// The backup job: loads a task file into the runner, opens its log, runs it and
// writes the results back into the task file.
#include <QFileInfo>

#include "backup/backup_run.h"
#include "backup/copy_pool.h"
#include "backup/direct_start.h"
#include "backup/source_volume.h"
#include "engine/deflate_pool.h"
#include "foundation/long_path.h"
#include "foundation/path_utils.h"
#include "foundation/program_texts.h"
#include "foundation/safe_format.h"
#include "foundation/task_placeholders.h"
#include "foundation/translate.h"
#include "foundation/volume_paths.h"
#include "runkit/missing_task.h"
#include "task/date_texts.h"
#include "task/source_scan.h"
#include "task/task_file.h"

bool TBackupRun::ExtActive(std::uint32_t PreFlags, std::uint32_t PostFlags) {
  return ((PreFlags | PostFlags) & TExternalProg::kProgActive) != 0;
}

QString TBackupRun::SourceVolumeLabel() const { return FirstSourceVolumeLabel(Task()); }

QString TBackupRun::GetRunDestination() {
  if (Task().BuFtp) return QString();
  return ReplaceVolumePlaceholders(Task().Destination, SourceVolumeLabel(), Task().BackupCount,
                                   TNameContext{&State()});
}

QString TBackupRun::RunDescription(int Nr, const QString& ATaskPath) const {
  if (Nr > 0) {
    const TAutoTask* autoTask = AutoTaskOf(Nr);
    return SafeFormat(Tr("Automatic backup %u: "), Nr) +
           (autoTask ? autoTask->TaskName : QString());
  }
  if (ATaskPath.isEmpty()) return Tr("New backup task");
  return Tr("Backup task") + QStringLiteral(": ") + MakeRelativePath(State().TaskFolder, ATaskPath);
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
  Task().ClearDirList();
  m_exitCode = 0;
  BuStatus = TBuStatus::bsOK;
  Log().ShowErrors = false;
  if (!ExtFileExists(Disk(), ATaskPath, true)) {
    const TAutoTask* autoTask = AutoTaskOf(Nr);
    m_exitCode = 1;
    Host.FailedTask = Nr;
    return ReportMissingTask(Log(), *m_logHost, State(), Nr,
                             autoTask ? autoTask->TaskName : QString(), InterAct, ATaskPath);
  }
  TBuResult result = TBuResult::brError;
  const bool prompting =
      InterAct == TInteraction::iaPrompt || InterAct == TInteraction::iaErrorPrompt;
  const bool quiet = IsQuietMode(InterAct);
  if (quiet) Ui().StartIconAnimate(u'B');
  Task().CmdTmPeriod = m_command.CmdTmPeriod;
  Task().ReplSourceDir = m_command.ReplSourceDir;
  Task().CmdAltUser = {m_command.AltUser, m_command.AltPassword};
  TTaskFile taskFile(Task(), *m_taskServices, State());
  if (!taskFile.LoadTask(ATaskPath, true, InterAct)) {
    // A task that cannot be loaded is an invalid configuration for the caller too.
    SetExitCode(6, Nr);
    Log().CheckLogError(Log().OpenLogFile(1, QString(), false), prompting);
    Log().InitLog(Tr("Data backup"));
    Log().BeginLog(Now(), RunDescription(Nr, ATaskPath));
    Log().WriteToLog(QStringLiteral("  *** ") + Tr("Invalid task configuration") +
                     QStringLiteral(": ") + ATaskPath);
    Log().WriteToLog(
        QStringLiteral("      -> ") +
        Tr("The task file cannot be read, or the medium of a source directory was not inserted"));
  } else {
    Task().ActTaskName = ATaskPath;
    // The task's errors are also listed live, in a list named after the task.
    Log().ShowErrors = Task().ShowErrors;
    Log().TaskTitle = QFileInfo(ATaskPath).completeBaseName();
    TSourceScanner(Task(), *m_taskServices).ScanDirEntries(Task().ScanDirs, !quiet);
    const bool mailLog =
        Task().MailMode != TMailMode::mmNone && Task().MailData.LogMode != TMailMode::mmNone;
    const QString logName = Task().TaskLogName.isEmpty()
                                ? QString()
                                : m_taskServices->TaskLogFile(
                                      Task().TaskLogName, Task().LoadedTaskName,
                                      GetRunDestination(), SourceVolumeLabel(), Task().BackupCount);
    Log().CheckLogError(Log().OpenLogFile(Task().TaskProtMode, logName, mailLog), prompting);
    Task().ZipName =
        MakeZipName(m_command.CmdZip.isEmpty() ? Task().ZipNamePattern() : m_command.CmdZip);
    CopyPriority = Priority;
    // A run at low speed deflates and copies on one thread; any other on the threads the
    // settings give.
    const bool slow = Priority == TThreadPriority::tpLowest;
    SetDeflateThreads(slow ? 1 : State().ProgramSettings.OtherSettings.DeflateThreads);
    m_copies->SetWorkers(slow ? 1
                              : CopyWorkerCount(State().ProgramSettings.OtherSettings.CopyThreads));
    result = RunBackup(Nr, ATaskPath, InterAct);
    if (result != TBuResult::brError && Task().ReplSourceDir.isEmpty() && !m_simulated)
      taskFile.UpdateTaskFile(ATaskPath, QtToDateTime(StartTime));
  }
  if (quiet) Ui().StopIconAnimate();
  // The run's own code joins the program's; a clean run leaves an earlier failure.
  if (m_exitCode != 0) State().ProgramExitCode = m_exitCode;
  Log().CloseLogFile(true, m_exitCode);
  return result;
}
