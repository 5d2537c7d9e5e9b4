/*
 * Finds the log file name of one task by loading the task quietly, with the program's own log name
 * when the load fails.
 */
#include "backup/task_log_name.h"

#include "backup/backup_task.h"
#include "backup/task_file.h"
#include "backup/task_services.h"

QString BackupTaskLogFile(const QString& taskPath, const TProgramState& state) {
  TQuietTaskServices services(state);
  TBackupTask task(services.Today());
  if (!TTaskFile(task, services, state).LoadTask(taskPath, true, TInteraction::iaQuiet))
    return state.ProgramLogName;
  return services.TaskLogFile(task.TaskLogName, taskPath, task.Destination, QString(), task.BackupCount);
}
