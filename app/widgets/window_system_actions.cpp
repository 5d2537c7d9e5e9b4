#include "app/widgets/window_system_actions.h"

#include <QFileInfo>

#include "ui/widgets/msg_dialog.h"
#include "ui/widgets/window_log_view_host.h"

void TWindowSystemActions::ShowError(const QString& text) {
  WriteLine(text);
  ErrorMsg(text, 0);
}

bool TWindowSystemActions::Confirm(const QString& text) { return ConfirmMsg(text); }

bool TWindowSystemActions::ShowLog(const QString& fileName) {
  if (fileName.isEmpty() || !QFileInfo(fileName).isFile()) return TQuietSystemActions::ShowLog(fileName);
  return ShowLogInViewer(fileName, true) || TQuietSystemActions::ShowLog(fileName);
}
