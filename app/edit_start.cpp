/*
 * Runs the task editor for the -edit start and for the main window, and keeps the editor's list of
 * recently opened tasks. RunTaskEditor reads the editor settings, builds session, host and flows
 * as locals, hands them to the window, and writes the settings back once the window has closed.
 * The forwarding services class puts the destinations used into those same settings. RunEditStart
 * adds the check for a window and the path of the task, while AddTasksToEditorHistory changes the
 * recent tasks in the file without opening an editor.
 */
#include "app/edit_start.h"

#include <QDir>
#include <QStandardPaths>

#include "app/app_editor_host.h"
#include "app/app_log.h"
#include "app/task_list_rules.h"
#include "editor/editor_entry.h"
#include "editor/editor_settings.h"
#include "editor/source_entries.h"
#include "foundation/file_alt_streams.h"
#include "foundation/mem_ini_file.h"
#include "foundation/system_services.h"
#include "foundation/task_placeholders.h"
#include "foundation/translate.h"
#include "task/task_services.h"
#include "task/terminal_run_ui.h"
#include "winsched/snapshot_provider.h"

namespace {

// The task services of the editor: those given, with the destinations that the editor
// uses going to the top of its destination history.
class TEditorTaskServices final : public ITaskServices {
 public:
  // Both arguments are kept as references and must outlive this object. Apart from
  // AddDestinationHistory, each call goes straight on to the inner services.
  TEditorTaskServices(ITaskServices& inner, QStringList& destinations)
      : m_inner(inner), m_destinations(destinations) {}
  void ShowError(const QString& text) override { m_inner.ShowError(text); }
  void LogLine(const QString& line) override { m_inner.LogLine(line); }
  int LocateVolume(TExtensionList& entry, bool prompt) override {
    return m_inner.LocateVolume(entry, prompt);
  }
  bool CanReadDir(const QString& path) override { return m_inner.CanReadDir(path); }
  bool IsRemovableOrNoRoot(const QString& path) override {
    return m_inner.IsRemovableOrNoRoot(path);
  }
  TFileSystem GetFileSystemType(const QString& path) override {
    return m_inner.GetFileSystemType(path);
  }
  const IVolumeSystem& Volumes() const override { return m_inner.Volumes(); }
  QString ExpandPathPlaceholders(const QString& path) override {
    return m_inner.ExpandPathPlaceholders(path);
  }
  QString TaskLogFile(const QString& logName, const QString& taskFile, const QString& destination,
                      const QString& volume, int counter) override {
    return m_inner.TaskLogFile(logName, taskFile, destination, volume, counter);
  }
  // The entry goes into the editor's own list and is not passed on to the inner services. Paths
  // that differ only in case count as one and the newest spelling stays: with /a, /b in the list,
  // a call for /B leaves /B, /a.
  void AddDestinationHistory(const QString& destination) override {
    if (destination.isEmpty()) return;
    // Runs from the end, so that a removal does not shift the entries still to be compared.
    for (qsizetype i = m_destinations.size() - 1; i >= 0; --i)
      if (m_destinations[i].compare(destination, Qt::CaseInsensitive) == 0)
        m_destinations.removeAt(i);
    m_destinations.prepend(destination);
    while (m_destinations.size() > kHistoryLength) m_destinations.removeLast();
  }
  void ShowScanStatus(const QString& title, const QString& text) override {
    m_inner.ShowScanStatus(title, text);
  }
  void SetScanStatus(const QString& status) override { m_inner.SetScanStatus(status); }
  void SetScanInfo(const QString& info) override { m_inner.SetScanInfo(info); }
  bool ScanStopped() override { return m_inner.ScanStopped(); }
  void CloseScanStatus() override { m_inner.CloseScanStatus(); }
  void ProcessMessages() override { m_inner.ProcessMessages(); }
  TDateTime Today() override { return m_inner.Today(); }

 private:
  static constexpr int kHistoryLength = 25;
  ITaskServices& m_inner;
  QStringList& m_destinations;
};

}  // namespace

// The caller must supply frame.window; ui and services may be null and are then replaced by quiet
// ones.
QString RunTaskEditor(const QString& taskPath, int page, const QString& dir, TProgramState& state,
                      TGlobalSettings& settings, const QString& iniName,
                      const TEditorFrame& frame) {
  TEditorSettings editorSettings;
  {
    // This reading copy ends with the block. The settings are written through a fresh one at the
    // end, because the file may change while the editor is open.
    const TMemIniFile ini(iniName);
    LoadEditorSettings(ini, editorSettings);
  }
  TQuietTaskServices quietServices(state);
  // Refers to the list inside editorSettings, so a destination used during the session is part of
  // what SaveEditorSettings writes below.
  TEditorTaskServices services(frame.services ? *frame.services : quietServices,
                               editorSettings.Destinations);
  TQuietEditorUi quiet;
  TBackupTask draft(services.Today());
  TEditorSession session(draft, frame.ui ? *frame.ui : quiet, services, state);
  QStringList history = editorSettings.RecentTasks;
  TAppEditorHost host(settings, history);
  TTaskFileFlows flows(session, host);
  TSourceEntries sources(session);
  flows.Sources = &sources;
  TEditorEnv& env = session.Env();
  env.DocumentsFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  env.HomeFolder = QDir::homePath();
  env.LogFolder = GetLogFolder(state);
  env.SnapshotProvider = VssApiAvailable();
  // Only the administrator may take snapshots of the sources' file system.
  env.SnapshotRight = env.SnapshotProvider && IsAdmin();
  env.KeepsAltStreams = [](const QString& folder) { return KeepsAltStreams(folder); };
  frame.window->Attach(flows, host, editorSettings);
  // The lambda holds frame by reference, which is enough because host ends with this call.
  if (state.ProgramSettings.OtherSettings.UseWizard)
    host.SetWizard([&frame](TNewTaskAnswers& answers) { return frame.window->RunWizard(answers); });
  if (frame.runs) frame.window->AttachRuns(*frame.runs);
  if (frame.commands) frame.window->AttachCommands(*frame.commands);
  // Taken before the editor runs: a different length afterwards shows that a task joined the list.
  const qsizetype tasksBefore = settings.BackupList.size();
  // The page matters only for an existing task. A new one takes dir and the FTP flag, with default
  // parameters when no server is given.
  const QString result =
      taskPath.isEmpty()
          ? NewBackupTask(session, flows, *frame.window, dir, frame.newTaskFtp != nullptr,
                          frame.newTaskFtp ? *frame.newTaskFtp : TFtpParams())
          : EditBackupTask(session, flows, *frame.window, taskPath, page);
  editorSettings.RecentTasks = history.mid(0, TEditorSettings::kMaxRecentTasks);
  // A task saved under a new name joined the main window's list of tasks, or the
  // wizard filled a schedule.
  if (settings.BackupList.size() != tasksBefore || host.ScheduleSet()) settings.SaveToIni();
  // Opened only after SaveToIni above. A copy read earlier would write its old sections back over
  // that save when both use the same file.
  TMemIniFile ini(iniName);
  SaveEditorSettings(ini, editorSettings);
  ini.UpdateFile();
  return result;
}

void AddTasksToEditorHistory(const QStringList& tasks, const QString& taskFolder,
                             const QString& iniName) {
  try {
    TMemIniFile ini(iniName);
    QStringList history = LoadRecentTasks(ini);
    for (const QString& task : tasks)
      PutOnTopOfRecentTasks(history, TaskListName(task, taskFolder));
    SaveRecentTasks(ini, history);
    // The changed list reaches the file only here, so an exception before this point leaves the
    // old list in place.
    ini.UpdateFile();
  } catch (const std::exception& e) {
    // The history is a convenience: the start goes on without it.
    qCWarning(lcApp) << "editor history not written:" << e.what();
  }
}

int RunEditStart(const QString& taskArg, TProgramState& state, TGlobalSettings& settings,
                 const QString& iniName, const TEditorFrame& frame) {
  // Tested before the path is built and before RunTaskEditor reads or writes the settings file.
  if (!frame.window) {
    WriteTerminalLine(stderr, Tr("The task editor needs a display, and none can be opened here."));
    return 1;
  }
  const QString task = MakeTaskPath(taskArg, QStringLiteral("buj"), state, QDir::currentPath());
  // The returned task name is not looked at: a window closed without saving also ends with exit
  // code 0.
  RunTaskEditor(task, 0, QString(), state, settings, iniName, frame);
  return 0;
}
