#pragma once
// The main window's services to the task editor, over the program's global settings:
// the task folder, the history of opened tasks, the list of backup tasks and the
// automatic schedules. There is no new-task wizard yet, so a new task always starts
// as "Configure task". The settings are changed in memory; the caller saves them.
// UI thread.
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
  bool UseWizard() const override { return false; }
  TWizardResult RunWizard(TNewTaskAnswers&) override { return TWizardResult::mrNo; }

 private:
  // Schedule questions never come up on these paths; the quiet answers serve.
  TGlobalSettings& m_settings;
  QStringList& m_history;
  TNoScheduleQuestions m_noQuestions;
  TScheduleSlots m_slots;
};
