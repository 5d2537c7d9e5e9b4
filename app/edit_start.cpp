#include "app/edit_start.h"

#include <QDir>
#include <QStandardPaths>

#include "app/app_editor_host.h"
#include "editor/editor_entry.h"
#include "editor/source_entries.h"
#include "foundation/task_placeholders.h"
#include "foundation/translate.h"
#include "task/task_services.h"
#include "task/terminal_run_ui.h"
#include "winsched/snapshot_provider.h"

int RunEditStart(const QString& taskArg, TProgramState& state, TGlobalSettings& settings,
                 IEditorWindow* window, IEditorUi* ui) {
  if (!window) {
    WriteTerminalLine(stderr, Tr("The task editor needs a display, and none can be opened here."));
    return 1;
  }
  TQuietTaskServices services(state);
  TQuietEditorUi quiet;
  TBackupTask draft(services.Today());
  TEditorSession session(draft, ui ? *ui : quiet, services, state);
  QStringList history;
  TAppEditorHost host(settings, history);
  TTaskFileFlows flows(session, host);
  TSourceEntries sources(session);
  flows.Sources = &sources;
  TEditorEnv& env = session.Env();
  env.DocumentsFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  env.HomeFolder = QDir::homePath();
  env.LogFolder = GetLogFolder(state);
  env.SnapshotProvider = env.SnapshotRight = VssApiAvailable();
  const QString task = MakeTaskPath(taskArg, QStringLiteral("buj"), state, QDir::currentPath());
  EditBackupTask(session, flows, *window, task, 0);
  return 0;
}
