/*
 * Both entry points prepare the session and then share ShowAndResult, which fills the environment
 * from the draft, waits in the window's loop and returns a path. A cancelled start returns empty
 * without showing the window.
 */
#include "editor/editor_entry.h"

#include <QFileInfo>

namespace {

QString ShowAndResult(TEditorSession& session, IEditorWindow& window) {
  FillEditorEnv(session.Env(), session.Draft());
  session.Shown = true;
  window.ShowModal(session);
  session.Shown = false;
  // Read after the window has closed, so a name changed while it was open counts.
  const QString& name = session.ActTaskName;
  return !name.isEmpty() && QFileInfo(name).isFile() ? name : QString();
}

}  // namespace

QString EditBackupTask(TEditorSession& session, TTaskFileFlows& flows, IEditorWindow& window,
                       const QString& taskName, int page) {
  session.ActTaskName = taskName;
  flows.AddToTaskHistory(taskName);
  session.InitTask();
  session.ShowPageIndex = page;
  return ShowAndResult(session, window);
}

QString NewBackupTask(TEditorSession& session, TTaskFileFlows& flows, IEditorWindow& window,
                      const QString& dir, bool ftp, const TFtpParams& ftpPar) {
  if (flows.StartNewTask(dir, ftp, ftpPar) == TWizardResult::mrCancel) return {};
  return ShowAndResult(session, window);
}
