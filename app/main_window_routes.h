#pragma once
// The windows that korvane's main window opens but does not own: the task editor with
// its new-task wizard, the restore, verify and clean-up dialogs, the preferences and
// the pages of automatic schedules and scheduled tasks. The main window reaches them
// only through this interface, so that each can be built on its own; until one is
// given, TMessageRoutes says in a message what would open. UI thread.
#include <QString>
#include <QStringList>
#include <functional>

#include "app/tool_task_info.h"

class IMainWindowRoutes {
 public:
  virtual ~IMainWindowRoutes() = default;
  // The editor on a backup task file (page 0 general, 1 mode, 2 options); the name it
  // was saved under, empty when cancelled.
  virtual QString EditBackupTask(const QString& taskFile, int page) = 0;
  // A new backup task (the wizard when enabled, then the editor) writing to
  // destination; the name it was saved under, empty when cancelled.
  virtual QString NewBackupTask(const QString& destination) = 0;
  // A new backup task of a mail client's profile folder: the profile, the destination and
  // the file are chosen in turn, the file proposed as startName; the name it was written
  // under, empty when cancelled.
  virtual QString NewMailProfileTask(const QString& startName) = 0;
  // The dialog of a restore, verify or clean-up task: a new one made from the current
  // backup task, or an existing one; the name saved, empty when cancelled.
  virtual QString NewToolTask(TToolKind kind, const QString& backupTask) = 0;
  virtual QString EditToolTask(TToolKind kind, const QString& taskFile) = 0;
  // The preferences on a page (0 view .. 8 other, 9 utility programs).
  virtual void EditPreferences(int page) = 0;
  // The page of automatic schedules on a slot, and the page of scheduled tasks.
  virtual void ShowSchedules(int slot) = 0;
  virtual void ShowTaskScheduler(const QString& tasks) = 0;
  // A new scheduled task that starts a restore, verify or clean-up task file.
  virtual void ScheduleToolTask(TToolKind kind, const QString& taskFile) = 0;
  // The log settings of a backup task file (level and name); true when changed.
  virtual bool EditLogSettings(const QString& taskFile) = 0;
  // A desktop shortcut that starts the backup task files: one task's own shortcut, or one
  // for several named after the current task.
  virtual void CreateShortcut(const QStringList& taskFiles, const QString& currentTask) = 0;
  // Puts the windows opened from here at their default places (bit 1) and sizes (bit 2):
  // the task editor, open or at its next opening, and the restore, verify and clean-up
  // dialogs that exist. Where there are no such windows there is nothing to put back.
  virtual void ResetWindows(int /*flags*/) {}
  // The program's language changed: the windows kept between uses speak the new one.
  virtual void UpdateLanguage() {}
};

// Says in an information message what each route would open and opens nothing.
class TMessageRoutes final : public IMainWindowRoutes {
 public:
  explicit TMessageRoutes(std::function<void(const QString&)> inform);

  QString EditBackupTask(const QString& taskFile, int page) override;
  QString NewBackupTask(const QString& destination) override;
  QString NewMailProfileTask(const QString& startName) override;
  QString NewToolTask(TToolKind kind, const QString& backupTask) override;
  QString EditToolTask(TToolKind kind, const QString& taskFile) override;
  void EditPreferences(int page) override;
  void ShowSchedules(int slot) override;
  void ShowTaskScheduler(const QString& tasks) override;
  void ScheduleToolTask(TToolKind kind, const QString& taskFile) override;
  bool EditLogSettings(const QString& taskFile) override;
  void CreateShortcut(const QStringList& taskFiles, const QString& currentTask) override;

 private:
  std::function<void(const QString&)> m_inform;
};
