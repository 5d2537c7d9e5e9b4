#include "app/app_editor_host.h"

#include "app/task_list_rules.h"
#include "foundation/path_utils.h"
#include "foundation/program_state.h"

TAppEditorHost::TAppEditorHost(TGlobalSettings& settings, QStringList& history)
    : m_settings(settings), m_history(history), m_slots(settings.AutoTasks, m_noQuestions) {}

QString TAppEditorHost::TaskFolder() const {
  const QString folder = ProgramState().TaskFolder;
  return AddPathDelimiter(folder.isEmpty() ? m_settings.DefTaskDir : folder);
}

int TAppEditorHost::AutoTaskIndexOf(const QString& path, int fromIndex) const {
  return m_slots.AutoTaskIndexOf(path, fromIndex);
}

void TAppEditorHost::SetAutoTaskPath(int slot, const QString& taskPath) {
  m_slots.SetAutoTaskPath(slot, taskPath);
}

void TAppEditorHost::AddBackupTask(const QString& taskPath) {
  // The list names a task of the task folder by its name there, as the main window's
  // own additions do: the full path would make a second row for the same task.
  AddTaskToList(m_settings.BackupList, TaskListName(taskPath, TaskFolder()),
                static_cast<int>(m_settings.BackupList.size()));
}

void TAppEditorHost::SetAutoTask(const TNewTaskAnswers& answers) {
  TWizardSchedule schedule;
  schedule.AutoNr = answers.AutoNr;
  schedule.NewTaskName = answers.NewTaskName;
  schedule.AutoMode = static_cast<TAutoStart>(answers.AutoMode);
  schedule.AutoTime = answers.AutoTime;
  schedule.AutoDays = answers.AutoDays;
  schedule.Resume = answers.Resume;
  m_slots.SetAutoTask(schedule);
  m_scheduleSet = true;
  // The flags decide the autostart entry and the stay in the notification area when the
  // window closes, before any reload of the settings would compute them again.
  const TAutoFlags flags = m_slots.UpdateAutoFlags();
  m_settings.AutoActive = flags.AutoActive;
  m_settings.WaitActive = flags.WaitActive;
  m_settings.LogOffActive = flags.LogOffActive;
  if (flags.WaitActive) m_settings.SysTray = true;  // never unchecked here
}
