#pragma once
// The windows that the main window opens on a desktop: the task editor, the restore,
// verify and clean-up dialogs and the preferences. What has no window yet (the list of
// utility programs, the schedule pages, the log settings, shortcuts) is answered by the messages
// that say what would open. Main thread.
#include "app/main_window_routes.h"

struct TMainWindowContext;

class TWindowRoutes final : public IMainWindowRoutes {
 public:
  TWindowRoutes(TMainWindowContext& context, IMainWindowRoutes& fallback);

  QString EditBackupTask(const QString& taskFile, int page) override;
  QString NewBackupTask(const QString& destination) override;
  QString NewToolTask(TToolKind kind, const QString& backupTask) override;
  QString EditToolTask(TToolKind kind, const QString& taskFile) override;
  void EditPreferences(int page) override;
  void ShowSchedules(int slot) override;
  void ShowTaskScheduler(const QString& tasks) override;
  bool EditLogSettings(const QString& taskFile) override;
  void CreateShortcut(const QString& tasks) override;

 private:
  TMainWindowContext& m_context;
  IMainWindowRoutes& m_fallback;
};
