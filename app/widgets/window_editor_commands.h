#pragma once
// The editor's schedule, scheduled-task and verify items on a desktop: automatic
// schedules in the program's settings, scheduled tasks through the scheduled-task
// dialog, and the verify dialog. The schedule pages are reached through the main
// window's routes when it is there. Main thread.
#include "app/global_settings.h"
#include "editor/editor_commands.h"

class IMainWindowRoutes;

class TWindowEditorCommands final : public IEditorCommands {
 public:
  // settings outlives this object; routes (may be null: a start without the main
  // window) too.
  TWindowEditorCommands(TGlobalSettings& settings, IMainWindowRoutes* routes);

  std::vector<TAutoTask> AutoTasks() const override { return m_settings.AutoTasks; }
  bool AddSchedule(const QPoint& pos, const QString& taskFile, bool noPrompt) override;
  void ShowAutoBackups(int slot) override;
  void NewScheduledTask(const QString& taskFile) override;
  void EditScheduledTask(const QString& taskFolder, const QString& taskArgument) override;
  void Verify(const TVerifyRequest& request) override;

 private:
  TGlobalSettings& m_settings;
  IMainWindowRoutes* m_routes;
};
