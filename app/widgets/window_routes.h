#pragma once
// The windows that the main window opens on a desktop: the task editor (whose starts by
// hand run through the main window's runner and guard) with its log settings and
// desktop shortcuts, the restore, verify and clean-up dialogs and the preferences, and
// the main window's page of automatic schedules once the window joins.
// Main thread.
#include <QList>
#include <QPointer>
#include <functional>

#include "app/editor_runs.h"
#include "app/main_window_routes.h"

struct TMainWindowContext;

class TWindowRoutes final : public IMainWindowRoutes {
 public:
  TWindowRoutes(TMainWindowContext& context, IMainWindowRoutes& fallback);
  // The dialogs joined to the main window let go of it: they outlive the routes.
  ~TWindowRoutes() override;
  TWindowRoutes(const TWindowRoutes&) = delete;
  TWindowRoutes& operator=(const TWindowRoutes&) = delete;
  // The main window's guard of its runs, which the editor's starts go through too.
  void SetRunGuard(TEditorRuns::TRunGuard guard) { m_guard = std::move(guard); }
  // How the after-run actions of the editor's and the tool dialogs' runs are carried
  // out; none: they are not.
  void SetAfterRun(TEditorRuns::TAfterRun afterRun) { m_afterRun = std::move(afterRun); }
  // The main window's page of automatic schedules on a slot, which the editor's "Edit"
  // of a task's schedule reaches too.
  void SetSchedulePage(std::function<void(int slot)> show) { m_showSchedules = std::move(show); }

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
  // The editor, the tool dialogs and the progress window at their default places (bit 1)
  // and sizes (bit 2).
  void ResetWindows(int flags) override;
  // The tool dialogs kept between uses go, to be made anew in the new language; the
  // progress window shows its texts and its version and user line in it.
  void UpdateLanguage() override;

 private:
  // The after-run actions of the kind's dialog and the tasks it loads and saves reach
  // the main window.
  void JoinDialog(TToolKind kind);
  void PerformAction(TBuResult result);

  TMainWindowContext& m_context;
  IMainWindowRoutes& m_fallback;
  TEditorRuns::TRunGuard m_guard;
  TEditorRuns::TAfterRun m_afterRun;
  std::function<void(int)> m_showSchedules;
  // Guarded: a dialog made with the main window as its parent goes with it, before these
  // routes do.
  QList<QPointer<class TToolTaskDialog>> m_joined;
};
