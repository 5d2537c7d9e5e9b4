/*
 * Opens the windows behind the main window's commands and carries their results back. The task
 * editor gets its run and schedule helpers for the length of one call, while the tool dialogs are
 * kept between uses and joined by callbacks that point at this object. Those callbacks must
 * therefore be cleared before the routes or the dialogs go. After-run actions from both sides meet
 * in PerformAction. What has no window of its own here is passed to the fallback routes.
 */
#include "app/widgets/window_routes.h"

#include <QApplication>

#include "app/app_editor_host.h"
#include "app/backup_task_info.h"
#include "app/main_window_start.h"
#include "app/task_list_rules.h"
#include "app/widgets/edit_settings.h"
#include "app/widgets/task_editor_window.h"
#include "app/widgets/window_editor_commands.h"
#include "editor/editor_session.h"
#include "editor/task_file_flows.h"
#include "editor/task_shortcuts.h"
#include "editor/widgets/log_dialog.h"
#include "editor/widgets/task_link_commands.h"
#include "editor/widgets/window_editor_ui.h"
#include "foundation/program_environment.h"
#include "foundation/program_texts.h"
#include "foundation/safe_format.h"
#include "foundation/translate.h"
#include "task/backup_task.h"
#include "task/task_services.h"
#include "tools/widgets/cleanup_dialog.h"
#include "tools/widgets/restore_dialog.h"
#include "tools/widgets/verify_dialog.h"
#include "ui/widgets/msg_dialog.h"
#include "ui/widgets/progress_window.h"
#include "ui/widgets/progress_window_defaults.h"
#include "ui/widgets/screen_positions.h"
#include "ui/window_placement.h"

namespace {

// The bottom-left corner of the backup page's log panel in the active window, where
// the log settings open; the default place without one.
QPoint LogPanelCorner() {
  const QWidget* window = QApplication::activeWindow();
  const QWidget* panel =
      window ? window->findChild<QWidget*>(QStringLiteral("paTaskLog")) : nullptr;
  // A panel on a page that is not showing has no useful place on the screen, so it counts as
  // missing.
  return panel && panel->isVisible() ? BottomLeftPos(*panel) : DefaultPos;
}

// The editor's task commands on a draft of their own, for the commands the main window
// borrows from the editor; their questions and messages open over the active window.
struct TBorrowedEditor {
  explicit TBorrowedEditor(TMainWindowContext& context)
      : services(context.state),
        draft(services.Today()),
        ui(QApplication::activeWindow()),
        session(draft, ui, services, context.state),
        host(context.settings, history),
        flows(session, host) {}
  // The order of these members matters: they are built from top to bottom and several take
  // references to earlier ones. history has to stand before host, and session and host before
  // flows.
  TQuietTaskServices services;
  TBackupTask draft;
  TWindowEditorUi ui;
  TEditorSession session;
  QStringList history;
  TAppEditorHost host;
  TTaskFileFlows flows;
};

}  // namespace

TWindowRoutes::TWindowRoutes(TMainWindowContext& context, IMainWindowRoutes& fallback)
    : m_context(context), m_fallback(fallback) {}

QString TWindowRoutes::EditBackupTask(const QString& taskFile, int page) {
  // runs and commands are locals handed over by address, so they serve the editor only until
  // OpenTaskEditor returns.
  TEditorRuns runs(
      m_context.jobs, m_context.settings.AutoTasks, m_context.state,
      [this](TBuResult result) { PerformAction(result); }, m_guard);
  TWindowEditorCommands commands(m_context.settings, this);
  return OpenTaskEditor(taskFile, page, QString(), m_context.state, m_context.settings,
                        m_context.settings.IniName, QApplication::activeWindow(), &runs, &commands);
}

QString TWindowRoutes::NewBackupTask(const QString& destination) {
  TEditorRuns runs(
      m_context.jobs, m_context.settings.AutoTasks, m_context.state,
      [this](TBuResult result) { PerformAction(result); }, m_guard);
  TWindowEditorCommands commands(m_context.settings, this);
  TFtpParams ftp;
  // ftp is passed on only when the destination turns out to be a server; otherwise the editor gets
  // null and works from destination alone.
  const bool server = NewTaskOnServer(destination, m_context.settings.CurrentTask, ftp);
  return OpenTaskEditor(QString(), 0, destination, m_context.state, m_context.settings,
                        m_context.settings.IniName, QApplication::activeWindow(), &runs, &commands,
                        server ? &ftp : nullptr);
}

QString TWindowRoutes::NewMailProfileTask(const QString& startName) {
  TBorrowedEditor editor(m_context);
  QString name = startName;
  // name starts as the suggestion and is handed back only on success; a false result gives an
  // empty string, not the suggestion.
  return editor.flows.NewTbTask(name) ? name : QString();
}

TWindowRoutes::~TWindowRoutes() {
  for (TToolTaskDialog* dialog : m_joined) {
    // The entry turns null by itself when its dialog has been destroyed, so only living dialogs
    // are touched.
    if (!dialog) continue;
    dialog->AfterRun = nullptr;
    dialog->TaskListed = nullptr;
  }
}

// Runs before every opening through NewToolTask or EditToolTask, so a dialog made anew after a
// language change is joined again without further care.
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
  // A dialog used repeatedly is the same object, so it is entered once while its callbacks are
  // simply set again.
  if (!m_joined.contains(dialog)) m_joined.append(dialog);
  dialog->AfterRun = [this](TBuResult result) { PerformAction(result); };
  dialog->TaskListed = [this, kind](const QString& file) {
    TGlobalSettings& s = m_context.settings;
    // The list follows from the kind captured at joining: a file reported by the verify dialog
    // goes to VerifyList, for instance.
    TTaskList& list = kind == TToolKind::kRestore  ? s.RestoreList
                      : kind == TToolKind::kVerify ? s.VerifyList
                                                   : s.CleanupList;
    AddTaskToList(list, TaskListName(file, m_context.state.TaskFolder), 0);
  };
}

void TWindowRoutes::PerformAction(TBuResult result) {
  // The action is looked up when a run ends, not when the dialog was joined, so SetAfterRun may
  // come later. Without one the result is dropped.
  if (m_afterRun) m_afterRun(result);
}

QString TWindowRoutes::NewToolTask(TToolKind kind, const QString& backupTask) {
  // Joined before it is shown, so that a run or a saved task inside the dialog already finds its
  // callbacks.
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
  // Until a main window has set its page, the request goes to the fallback.
  if (m_showSchedules)
    m_showSchedules(slot);
  else
    m_fallback.ShowSchedules(slot);
}

void TWindowRoutes::ShowTaskScheduler(const QString& tasks) { m_fallback.ShowTaskScheduler(tasks); }

void TWindowRoutes::ScheduleToolTask(TToolKind kind, const QString& taskFile) {
  m_fallback.ScheduleToolTask(kind, taskFile);
}

bool TWindowRoutes::EditLogSettings(const QString& taskFile) {
  TTaskLogSettings log;
  // A negative mode, such as LogFile=-1, means that the task keeps no log: the answer is false and
  // no dialog appears.
  if (!ReadTaskLogSettings(taskFile, log) || log.mode < 0) return false;
  if (!ShowLogDialog(LogPanelCorner(), log.ftp ? TLogKind::lkFtpBackup : TLogKind::lkBackup,
                     log.mode, log.name))
    return false;
  // True means that the file was written. Cancel has returned before this point, and a failed
  // write shows a message and also gives false.
  if (WriteTaskLogSettings(taskFile, log)) return true;
  ErrorMsg(SafeFormat(Tr("Error saving task \"%s\"!"), taskFile));
  return false;
}

void TWindowRoutes::ResetWindows(int flags) {
  ResetTaskEditor(flags, m_context.settings.IniName);
  // The editor and the progress window receive the flags whole, but the tool dialogs only have
  // their positions reset. With flags 2 they are left alone; with 3 they move while the other
  // windows change place and size.
  if (flags & 1) {
    ResetRestorePosition();
    ResetVerifyPosition();
    ResetCleanupPosition();
  }
  ResetProgressWindow(flags);
}

void TWindowRoutes::UpdateLanguage() {
  for (TToolTaskDialog* dialog : m_joined) {
    if (!dialog) continue;
    // The callbacks are cleared before the dialogs are freed, and the list is emptied for the ones
    // made later.
    dialog->AfterRun = nullptr;
    dialog->TaskListed = nullptr;
  }
  m_joined.clear();
  // Their settings are written as they go and read again when they are made.
  FreeRestoreDialog();
  FreeVerifyDialog();
  FreeCleanupDialog();
  // The progress window is not remade but given new texts in place, and there may be none at the
  // moment.
  if (TZeigFortschritt* progress = ProgressWindow()) {
    progress->UpdateLanguage();
    progress->WriteVersion(ProgramVersionText(3), UserNameLine());
  }
}

void TWindowRoutes::CreateShortcut(const QStringList& taskFiles, const QString& currentTask) {
  // first() below needs at least one entry; Qt does not allow it on an empty list.
  if (taskFiles.isEmpty()) return;
  TBorrowedEditor editor(m_context);
  TWindowEditorCommands commands(m_context.settings, this);
  TTaskLinkCommands links(editor.session, editor.flows, editor.host, &commands);
  // The current task, when given, takes precedence over the first in the list. For tasks a and b
  // with b current, the shortcut is named after b, its description lists both, and it starts both.
  // With a single entry the current task is linked even if the list names another.
  if (taskFiles.size() == 1)
    links.CreateShortcut(currentTask.isEmpty() ? taskFiles.first() : currentTask);
  else
    links.CreateMultiShortcut(
        TaskShortcutName({currentTask.isEmpty() ? taskFiles.first() : currentTask}),
        TaskShortcutDescription(taskFiles), taskFiles);
}
