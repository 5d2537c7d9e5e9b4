#include "app/widgets/window_routes.h"

#include <QApplication>

#include "app/main_window_start.h"
#include "app/widgets/edit_settings.h"
#include "app/widgets/prefs_pages.h"
#include "app/widgets/task_editor_window.h"
#include "tools/widgets/cleanup_dialog.h"
#include "tools/widgets/restore_dialog.h"
#include "tools/widgets/verify_dialog.h"

TWindowRoutes::TWindowRoutes(TMainWindowContext& context, IMainWindowRoutes& fallback)
    : m_context(context), m_fallback(fallback) {}

QString TWindowRoutes::EditBackupTask(const QString& taskFile, int page) {
  return OpenTaskEditor(taskFile, page, QString(), m_context.state, m_context.settings,
                        m_context.settings.IniName, QApplication::activeWindow());
}

QString TWindowRoutes::NewBackupTask(const QString& destination) {
  return OpenTaskEditor(QString(), 0, destination, m_context.state, m_context.settings,
                        m_context.settings.IniName, QApplication::activeWindow());
}

QString TWindowRoutes::NewToolTask(TToolKind kind, const QString& backupTask) {
  switch (kind) {
    case TToolKind::kRestore:
      return ShowRestoreNew(backupTask);
    case TToolKind::kVerify:
      return ShowVerifyNew(backupTask);
    case TToolKind::kCleanup:
      return ShowCleanupNew(backupTask);
  }
  return QString();
}

QString TWindowRoutes::EditToolTask(TToolKind kind, const QString& taskFile) {
  switch (kind) {
    case TToolKind::kRestore:
      return ShowRestoreTask(taskFile);
    case TToolKind::kVerify:
      return ShowVerifyTask(taskFile);
    case TToolKind::kCleanup:
      return ShowCleanupTask(taskFile);
  }
  return QString();
}

void TWindowRoutes::EditPreferences(int page) {
  // The list of utility programs has no window of its own yet.
  if (page >= kPrefPageCount) {
    m_fallback.EditPreferences(page);
    return;
  }
  EditSettings(m_context, page, MakePrefsEnv(m_context));
}

void TWindowRoutes::ShowSchedules(int slot) { m_fallback.ShowSchedules(slot); }

void TWindowRoutes::ShowTaskScheduler(const QString& tasks) { m_fallback.ShowTaskScheduler(tasks); }

bool TWindowRoutes::EditLogSettings(const QString& taskFile) {
  return m_fallback.EditLogSettings(taskFile);
}

void TWindowRoutes::CreateShortcut(const QString& tasks) { m_fallback.CreateShortcut(tasks); }
