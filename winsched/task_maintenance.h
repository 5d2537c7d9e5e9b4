#pragma once
// The small operations of the scheduled-task dialog on the scheduler's open folder:
// listing the suite's tasks, finding a user's task, status texts, starting,
// deleting, and deleting a trigger. Positions are 1-based where said. Questions and
// messages go through ITaskPrompts; its quiet form answers every question with
// cancel. Main thread.
#include <QList>
#include <QString>
#include <utility>

#include "winsched/task_command_line.h"
#include "winsched/win_task_scheduler.h"

class ITaskPrompts {
 public:
  virtual ~ITaskPrompts() = default;
  virtual void ShowError(const QString& text) = 0;
  // Asks for a password; false when cancelled (or nobody can answer).
  virtual bool QueryPassword(const QString& title, const QString& prompt, QString& password) = 0;
};

// Modal results of the dialog's operations.
inline constexpr int kResultOk = 1;
inline constexpr int kResultCancel = 2;
inline constexpr int kResultRetry = 4;

// Tasks of the folder that start appFilter (the program's file name, IndexOfApp)
// and whose user data marks them as the suite's (it begins with one of the action
// texts): their names with their 0-based folder positions, in folder order.
QList<std::pair<QString, int>> GetActiveTasks(TWinTaskFolder& folder, const QString& appFilter);
// The 1-based position of the first task whose user data is ActionText (action) +
// "-" + userId, ignoring case; 0 when none.
int GetUserTask(TWinTaskFolder& folder, TKvAction action, const QString& userId);
// "Status: ...", "Last run time: ...", "Next run time: ..." on three lines; empty
// for a position out of range.
QString GetStatus(TWinTaskFolder& folder, int index);
// Starts task index at once; nothing for a position out of range.
void RunTask(TWinTaskFolder& folder, int index);
// Deletes task index; the folder's message is shown when that fails.
void DeleteTask(TWinTaskFolder& folder, int index, ITaskPrompts& prompts);
// Removes trigger trgIndex (0-based) of task index and registers the task again;
// a password is asked unless the task runs as the logged-on user. kResultOk,
// kResultCancel, or kResultRetry when the account was refused. After a cancel or a
// failure the folder is refreshed, so that it shows the registered state again.
int DeleteTrigger(TWinTaskScheduler* scheduler, int index, int trgIndex, ITaskPrompts& prompts);
