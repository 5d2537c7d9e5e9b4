/*
 * Records a backup whose task file is missing as a failed run: it sets the exit code, writes a log
 * section, reports the failure outside the log and closes the log last. A positive task number
 * only changes the wording, while interAct chooses between message and event.
 */
#include "runkit/missing_task.h"

#include <QLocale>

#include "foundation/path_utils.h"
#include "foundation/program_texts.h"
#include "foundation/safe_format.h"
#include "foundation/translate.h"

TBuResult ReportMissingTask(TTaskLog& log, ITaskLogHost& host, TProgramState& state, int nr,
                            const QString& autoTaskName, TInteraction interAct,
                            const QString& taskPath) {
  state.ProgramExitCode = 1;
  const bool prompting =
      interAct == TInteraction::iaPrompt || interAct == TInteraction::iaErrorPrompt;
  log.CheckLogError(log.OpenLogFile(1, QString(), false), prompting);
  log.InitLog(Tr("Data backup"));
  const QString prefix = nr > 0 ? SafeFormat(Tr("Automatic backup %u: "), nr) : QString();
  const QString desc = nr > 0 ? prefix + autoTaskName
                              : Tr("Backup task") + QStringLiteral(": ") +
                                    MakeRelativePath(state.TaskFolder, taskPath);
  // Taken once, so the section's start and the error line carry the same time.
  const QDateTime now = host.Now();
  log.BeginLog(now, desc);
  // The leading marker is the one the log viewer searches for when it jumps between errors.
  log.WriteToLog(QStringLiteral("  *** ") + QLocale::system().toString(now, QLocale::ShortFormat) +
                 QStringLiteral(" - ") + Tr("File not found") + QStringLiteral(": ") + taskPath);
  if (interAct == TInteraction::iaQuiet) {
    if (state.EventSourceRegistered) host.ReportErrorEvent(kEventTaskNotFound, {taskPath});
  } else {
    host.ShowError(prefix + SafeFormat(Tr("File\n\"%s\"\nnot found!"), taskPath),
                   prompting ? 0 : state.ProgramSettings.ViewSettings.AutoWaitTime);
  }
  log.CloseLogFile(true);
  return TBuResult::brError;
}
