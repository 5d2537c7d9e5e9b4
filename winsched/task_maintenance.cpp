/*
 * Carries out the dialog's task operations on the open folder. Task positions arrive 1-based and
 * pass InRange before index - 1 picks the task, while GetActiveTasks hands out 0-based ones.
 * DeleteTrigger takes the longest path: it changes the definition in memory, asks for a password
 * if needed and registers the result; a cancelled question or a failed registration makes it read
 * the folder again.
 */
#include "winsched/task_maintenance.h"

#include "foundation/safe_format.h"
#include "foundation/system_error.h"
#include "foundation/translate.h"

namespace {

bool InRange(TWinTaskFolder& folder, int index) {
  return index >= 1 && index <= folder.TaskCount();
}

// The user data of the suite's tasks is an action text, alone or with "-" and a name.
bool IsSuiteTask(const QString& userData) {
  // The loop relies on the action codes running from 0 to paPellusk; an action added after that
  // one would not be recognised.
  for (int a = 0; a <= static_cast<int>(TKvAction::paPellusk); ++a) {
    const QString text = ActionText(static_cast<TKvAction>(a));
    // The "-" is part of the comparison: "Schedule-Weekly" matches, but a longer word that merely
    // begins with "Schedule" does not.
    if (userData.compare(text, Qt::CaseInsensitive) == 0 ||
        userData.startsWith(text + u'-', Qt::CaseInsensitive))
      return true;
  }
  return false;
}

}  // namespace

QList<std::pair<QString, int>> GetActiveTasks(TWinTaskFolder& folder, const QString& appFilter) {
  QList<std::pair<QString, int>> list;
  for (int i = 0; i < folder.TaskCount(); ++i) {
    TWinRegisteredTask& task = folder.Tasks(i);
    if (task.IndexOfApp(appFilter) >= 0 && IsSuiteTask(task.Definition().UserData()))
      list.append({task.TaskName(), i});
  }
  return list;
}

int GetUserTask(TWinTaskFolder& folder, TKvAction action, const QString& userId) {
  const QString wanted = (ActionText(action) + u'-' + userId).toLower();
  for (int i = 0; i < folder.TaskCount(); ++i)
    if (QString::localeAwareCompare(folder.Tasks(i).Definition().UserData().toLower(), wanted) == 0)
      return i + 1;
  return 0;
}

QString GetStatus(TWinTaskFolder& folder, int index) {
  if (!InRange(folder, index)) return {};
  TWinRegisteredTask& task = folder.Tasks(index - 1);
  return Tr("Status") + QStringLiteral(": ") + task.StatusAsString() + u'\n' + Tr("Last run time") +
         QStringLiteral(": ") + task.LastRunTimeAsString() + u'\n' + Tr("Next run time") +
         QStringLiteral(": ") + task.NextRunTimeAsString();
}

void RunTask(TWinTaskFolder& folder, int index) {
  if (InRange(folder, index)) folder.Tasks(index - 1).Run();
}

void DeleteTask(TWinTaskFolder& folder, int index, ITaskPrompts& prompts) {
  if (!InRange(folder, index)) return;
  if (!folder.DeleteTask(folder.Tasks(index - 1).TaskName()))
    prompts.ShowError(folder.ErrorMessage());
}

int DeleteTrigger(TWinTaskScheduler* scheduler, int index, int trgIndex, ITaskPrompts& prompts) {
  TWinTaskFolder* folder = scheduler ? scheduler->TaskFolder() : nullptr;
  if (!folder || !InRange(*folder, index)) return kResultCancel;
  TWinRegisteredTask& task = folder->Tasks(index - 1);
  const QString name = task.TaskName();
  TWinTask& definition = task.Definition();
  if (!definition.DeleteTrigger(trgIndex)) {
    prompts.ShowError(SafeFormat(Tr("Error deleting schedule %u"), trgIndex + 1));
    return kResultCancel;
  }
  const QString userId = definition.UserId();
  QString password;
  // A token logon is registered with the empty password; other logon types have to ask first.
  if (definition.LogonType() != TLogonType::ltToken &&
      !prompts.QueryPassword(name, Tr("To change this scheduled task requires a password!"),
                             password)) {
    // The trigger is gone from the definition in memory only: read the registered one.
    folder->Refresh();
    return kResultCancel;
  }
  if (folder->RegisterTask(name, definition, userId, password) >= 0) return kResultOk;
  const std::uint32_t code = folder->ErrorCode();
  // The low 16 bits of an HRESULT hold the error code: 0x8007052E gives 0x052E, which is 1326 and
  // falls in the range that returns kResultRetry.
  const std::uint32_t low = code & 0xFFFFu;
  const QString text = SchedulerErrorText(static_cast<HRESULT>(code));
  int result = kResultCancel;
  if (low >= 1326 && low <= 1332) {
    prompts.ShowError(text + u'\n' + Tr("Could not create or modify scheduled task!"));
    result = kResultRetry;
  } else {
    prompts.ShowError(text + QStringLiteral(" - \"") + folder->ErrorMessage() + u'"');
  }
  // The refresh comes last, after the code and message of the failed registration have been taken
  // from the folder.
  folder->Refresh();
  return result;
}
