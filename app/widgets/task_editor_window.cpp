#include "app/widgets/task_editor_window.h"

#include "app/edit_start.h"
#include "editor/widgets/backup_form.h"
#include "editor/widgets/window_editor_ui.h"
#include "ui/widgets/window_task_services.h"

QString OpenTaskEditor(const QString& taskPath, int page, const QString& dir, TProgramState& state,
                       TGlobalSettings& settings, const QString& iniName, QWidget* parent,
                       IEditorRunHost* runs, IEditorCommands* commands,
                       const TFtpParams* newTaskFtp) {
  TWindowEditorUi ui;
  TBackupForm form(parent);
  TWindowTaskServices services;
  return RunTaskEditor(taskPath, page, dir, state, settings, iniName,
                       {&form, &ui, &services, runs, commands, newTaskFtp});
}
