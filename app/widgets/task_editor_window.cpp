/*
 * Joins the task editor to its widgets: the form, its questions and the task services are built
 * here and handed by pointer to RunTaskEditor. Resetting the placement goes either to a visible
 * editor window or to the stored settings, never to both.
 */
#include "app/widgets/task_editor_window.h"

#include <QApplication>

#include "app/edit_start.h"
#include "editor/editor_settings.h"
#include "editor/widgets/backup_form.h"
#include "editor/widgets/window_editor_ui.h"
#include "foundation/mem_ini_file.h"
#include "ui/widgets/window_task_services.h"

QString OpenTaskEditor(const QString& taskPath, int page, const QString& dir, TProgramState& state,
                       TGlobalSettings& settings, const QString& iniName, QWidget* parent,
                       IEditorRunHost* runs, IEditorCommands* commands,
                       const TFtpParams* newTaskFtp) {
  // These live on the stack, which is enough because RunTaskEditor returns only after the window
  // was closed.
  TWindowEditorUi ui;
  TBackupForm form(parent);
  TWindowTaskServices services;
  return RunTaskEditor(taskPath, page, dir, state, settings, iniName,
                       {&form, &ui, &services, runs, commands, newTaskFtp});
}

void ResetTaskEditor(int flags, const QString& iniName) {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    auto* open = qobject_cast<TBackupForm*>(window);
    if (!open || !open->isVisible()) continue;
    // The open window writes its placement when it closes.
    if (flags & 1) open->SetDefaultPos();
    if (flags & 2) open->SetDefaultSize();
    return;
  }
  // All editor settings are loaded and saved again, so that changing UForm keeps the others. Flags
  // 3 resets both place and size.
  TMemIniFile ini(iniName);
  TEditorSettings settings;
  LoadEditorSettings(ini, settings);
  if (flags & 1) SetDefaultPos(settings.UForm);
  if (flags & 2) SetDefaultSize(settings.UForm);
  SaveEditorSettings(ini, settings);
  ini.UpdateFile();
}
