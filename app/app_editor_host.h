#pragma once
// The main window's services to the task editor, over the program's global settings:
// the task folder, the history of opened tasks, the list of backup tasks and the
// automatic schedules, and the new-task wizard of the window the editor shows in
// (without one, or with the preference "Use wizard" off, a new task starts as
// "Configure task"). The settings are changed in memory; the caller saves them.
// UI thread.
#include <functional>

#include "app/global_settings.h"
#include "app/schedule_slots.h"
#include "editor/editor_host.h"

class TAppEditorHost final : public IEditorHost {
 public:
  // Neither is owned; both outlive the host.
  TAppEditorHost(TGlobalSettings& settings, QStringList& history);

  QString TaskFolder() const override;
  QStringList& TaskHistory() override { return m_history; }
  int AutoTaskIndexOf(const QString& path, int fromIndex) const override;
  void SetAutoTaskPath(int slot, const QString& taskPath) override;
  void AddBackupTask(const QString& taskPath) override;
  void SetAutoTask(const TNewTaskAnswers& answers) override;
  int GetFreeAutoTask() const override { return m_slots.GetFreeAutoTask(); }
  bool UseWizard() const override { return static_cast<bool>(m_wizard); }
  TWizardResult RunWizard(TNewTaskAnswers& answers) override { return m_wizard(answers); }

  // The window's wizard, given when the preference "Use wizard" is on; none when empty.
  void SetWizard(std::function<TWizardResult(TNewTaskAnswers&)> wizard) {
    m_wizard = std::move(wizard);
  }
  // An automatic schedule was filled since the host was made.
  bool ScheduleSet() const { return m_scheduleSet; }

 private:
  // Schedule questions never come up on these paths; the quiet answers serve.
  TGlobalSettings& m_settings;
  QStringList& m_history;
  TNoScheduleQuestions m_noQuestions;
  TScheduleSlots m_slots;
  std::function<TWizardResult(TNewTaskAnswers&)> m_wizard;
  bool m_scheduleSet = false;
};
