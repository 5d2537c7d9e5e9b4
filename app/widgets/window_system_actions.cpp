#include "app/widgets/window_system_actions.h"

#include <QEventLoop>
#include <QFileInfo>

#include "backup/widgets/log_view_window.h"
#include "ui/widgets/msg_dialog.h"

void TWindowSystemActions::ShowError(const QString& text) {
  WriteLine(text);
  ErrorMsg(text, 0);
}

bool TWindowSystemActions::Confirm(const QString& text) { return ConfirmMsg(text); }

bool TWindowSystemActions::ShowLog(const QString& fileName) {
  if (fileName.isEmpty() || !QFileInfo(fileName).isFile()) return TQuietSystemActions::ShowLog(fileName);
  TLogViewWindow viewer;
  if (!viewer.Load(fileName)) return TQuietSystemActions::ShowLog(fileName);
  QEventLoop loop;
  viewer.show();
  while (viewer.isVisible()) loop.processEvents(QEventLoop::WaitForMoreEvents);
  return true;
}
