#include "app/widgets/window_routes.h"

#include <QApplication>

#include "app/backup_task_info.h"
#include "app/main_window_start.h"
#include "app/power_actions.h"
#include "app/task_list_rules.h"
#include "app/widgets/edit_settings.h"
#include "app/widgets/task_editor_window.h"
#include "app/widgets/window_editor_commands.h"
#include "tools/widgets/cleanup_dialog.h"
#include "tools/widgets/restore_dialog.h"
#include "tools/widgets/verify_dialog.h"

TWindowRoutes::TWindowRoutes(TMainWindowContext& context, IMainWindowRoutes& fallback)
    : m_context(context), m_fallback(fallback) {}

QString TWindowRoutes::EditBackupTask(const QString& taskFile, int page) {
  TEditorRuns runs(m_context.jobs, m_context.settings.AutoTasks, m_context.system, m_context.state,
                   m_guard);
  TWindowEditorCommands commands(m_context.settings, this);
  return OpenTaskEditor(taskFile, page, QString(), m_context.state, m_context.settings,
                        m_context.settings.IniName, QApplication::activeWindow(), &runs, &commands);
}

QString TWindowRoutes::NewBackupTask(const QString& destination) {
  TEditorRuns runs(m_context.jobs, m_context.settings.AutoTasks, m_context.system, m_context.state,
                   m_guard);
  TWindowEditorCommands commands(m_context.settings, this);
  TFtpParams ftp;
  const bool server = NewTaskOnServer(destination, m_context.settings.CurrentTask, ftp);
  return OpenTaskEditor(QString(), 0, destination, m_context.state, m_context.settings,
                        m_context.settings.IniName, QApplication::activeWindow(), &runs, &commands,
                        server ? &ftp : nullptr);
}

TWindowRoutes::~TWindowRoutes() {
  for (TToolTaskDialog* dialog : m_joined) {
    dialog->AfterRun = nullptr;
    dialog->TaskListed = nullptr;
  }
}

void TWindowRoutes::JoinDialog(TToolKind kind) {
  TToolTaskDialog* dialog = nullptr;
  switch (kind) {
    case TToolKind::kRestore:
      dialog = &RestoreDialog();
      break;
    case TToolKind::kVerify:
      dialog = &VerifyDialog();
      break;
    case TToolKind::kCleanup:
      dialog = &CleanUpDialog();
      break;
  }
  if (!dialog) return;
  if (!m_joined.contains(dialog)) m_joined.append(dialog);
  dialog->AfterRun = [this](TBuResult result) {
    PerformAfterRunAction(result, TInteraction::iaPrompt, m_context.system, m_context.state);
  };
  dialog->TaskListed = [this, kind](const QString& file) {
    TGlobalSettings& s = m_context.settings;
    TTaskList& list = kind == TToolKind::kRestore  ? s.RestoreList
                      : kind == TToolKind::kVerify ? s.VerifyList
                                                   : s.CleanupList;
    AddTaskToList(list, TaskListName(file, m_context.state.TaskFolder), 0);
  };
}

QString TWindowRoutes::NewToolTask(TToolKind kind, const QString& backupTask) {
  JoinDialog(kind);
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
  JoinDialog(kind);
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
  EditSettings(m_context, page, MakePrefsEnv(m_context));
}

void TWindowRoutes::ShowSchedules(int slot) {
  if (m_showSchedules)
    m_showSchedules(slot);
  else
    m_fallback.ShowSchedules(slot);
}

void TWindowRoutes::ShowTaskScheduler(const QString& tasks) { m_fallback.ShowTaskScheduler(tasks); }

bool TWindowRoutes::EditLogSettings(const QString& taskFile) {
  return m_fallback.EditLogSettings(taskFile);
}

void TWindowRoutes::CreateShortcut(const QString& tasks) { m_fallback.CreateShortcut(tasks); }
