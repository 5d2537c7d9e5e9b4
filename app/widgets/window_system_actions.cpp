#include "app/widgets/window_system_actions.h"

#include <QFileInfo>

#include "app/widgets/default_task_choice.h"
#include "ui/widgets/msg_dialog.h"
#include "ui/widgets/window_log_view_host.h"

void TWindowSystemActions::ShowError(const QString& text) {
  WriteLine(text);
  ErrorMsg(text, 0);
}

bool TWindowSystemActions::Confirm(const QString& text) { return ConfirmMsg(text); }

bool TWindowSystemActions::GetDefaultTask(const QString& taskFolder, QString& task) {
  return ::GetDefaultTask(taskFolder, task);
}

bool TWindowSystemActions::ShowLog(const QString& fileName) {
  if (fileName.isEmpty() || !QFileInfo(fileName).isFile())
    return TQuietSystemActions::ShowLog(fileName);
  return ShowLogInViewer(fileName, true) || TQuietSystemActions::ShowLog(fileName);
}
