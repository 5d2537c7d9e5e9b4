/*
 * Decorates one IMainWindowRoutes with another, so a page can call a route without knowing who
 * answers it. ShowSchedules, ShowTaskScheduler and ScheduleToolTask run the callbacks handed to
 * the constructor; the remaining overrides pass their arguments on unchanged and return what the
 * inner routes return. The object keeps no state of its own beyond the reference and the
 * callbacks.
 */
#pragma once
// The routes as the main window's pages see them: the two schedule pages are the
// window's own, so their routes show those pages; every other route goes on to the
// routes the window was given. Main thread.
#include <functional>

#include "app/main_window_routes.h"

class TPageRoutes final : public IMainWindowRoutes {
 public:
  // inner is kept as a reference, so it must outlive this object, and so must whatever the
  // callbacks capture. The callbacks run without a check, and an empty std::function throws
  // std::bad_function_call when called, so all three have to be set.
  TPageRoutes(IMainWindowRoutes& inner, std::function<void(int)> showSchedules,
              std::function<void(const QString&)> showTaskScheduler,
              std::function<void(TToolKind, const QString&)> scheduleToolTask)
      : m_inner(inner),
        m_showSchedules(std::move(showSchedules)),
        m_showTaskScheduler(std::move(showTaskScheduler)),
        m_scheduleToolTask(std::move(scheduleToolTask)) {}

  QString EditBackupTask(const QString& taskFile, int page) override {
    return m_inner.EditBackupTask(taskFile, page);
  }
  QString NewBackupTask(const QString& destination) override {
    return m_inner.NewBackupTask(destination);
  }
  QString NewMailProfileTask(const QString& startName) override {
    return m_inner.NewMailProfileTask(startName);
  }
  QString NewToolTask(TToolKind kind, const QString& backupTask) override {
    return m_inner.NewToolTask(kind, backupTask);
  }
  QString EditToolTask(TToolKind kind, const QString& taskFile) override {
    return m_inner.EditToolTask(kind, taskFile);
  }
  void EditPreferences(int page) override { m_inner.EditPreferences(page); }
  void ShowSchedules(int slot) override { m_showSchedules(slot); }
  void ShowTaskScheduler(const QString& tasks) override { m_showTaskScheduler(tasks); }
  // Goes to the window's callback as well, although NewToolTask and EditToolTask for the same
  // kinds go to the inner routes.
  void ScheduleToolTask(TToolKind kind, const QString& taskFile) override {
    m_scheduleToolTask(kind, taskFile);
  }
  bool EditLogSettings(const QString& taskFile) override {
    return m_inner.EditLogSettings(taskFile);
  }
  void CreateShortcut(const QStringList& taskFiles, const QString& currentTask) override {
    m_inner.CreateShortcut(taskFiles, currentTask);
  }
  void ResetWindows(int flags) override { m_inner.ResetWindows(flags); }
  void UpdateLanguage() override { m_inner.UpdateLanguage(); }

 private:
  IMainWindowRoutes& m_inner;
  std::function<void(int)> m_showSchedules;
  std::function<void(const QString&)> m_showTaskScheduler;
  std::function<void(TToolKind, const QString&)> m_scheduleToolTask;
};
