/*
 * Loads the task file quietly into a temporary task and lets the services build the log path from
 * its fields; a failed load yields the program's log.
 */
#include "task/task_log_name.h"

#include "task/backup_task.h"
#include "task/task_file.h"
#include "task/task_services.h"

QString BackupTaskLogFile(const QString& taskPath, const TProgramState& state) {
  TQuietTaskServices services(state);
  TBackupTask task(services.Today());
  if (!TTaskFile(task, services, state).LoadTask(taskPath, true, TInteraction::iaQuiet))
    return state.ProgramLogName;
  return services.TaskLogFile(task.TaskLogName, taskPath, task.Destination, QString(),
                              task.BackupCount);
}
