/*
 * Puts a run's errors, questions, logs and start balloon into windows. The error line is written
 * before its dialog opens, and whatever log the viewer cannot show goes on to the quiet base
 * class.
 */
#include "app/widgets/window_system_actions.h"

#include <QFileInfo>

#include "app/widgets/default_task_choice.h"
#include "foundation/program_texts.h"
#include "ui/tray_rules.h"
#include "ui/widgets/msg_dialog.h"
#include "ui/widgets/tray_indicator.h"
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
  // A folder's name counts as no log too, as isFile is false for it.
  if (fileName.isEmpty() || !QFileInfo(fileName).isFile())
    return TQuietSystemActions::ShowLog(fileName);
  // The quiet way follows only when the viewer returns false.
  return ShowLogInViewer(fileName, true) || TQuietSystemActions::ShowLog(fileName);
}

void TWindowSystemActions::ShowRunStart(const QString& kind, const QString& tasks) {
  if (m_tray)
    m_tray->ShowTrayIcon(ProgramTitleWithBuild(3), BuildTaskHint(kind, tasks),
                         QStringLiteral("Korvane"));
}
