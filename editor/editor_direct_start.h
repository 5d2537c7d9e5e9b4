#pragma once
// "Start backup" and "Simulate backup ..." of the task editor: the editor's side of a
// start by hand (backup/direct_start.h) over the editing session. The task in the
// editor is checked and, when new, saved as the user answers; the run takes the task
// file itself while the editor holds no unsaved changes, else a private copy of what
// the editor shows, so that the file keeps what the user saved. After a run that was
// not simulated the editor takes the run's results (run number, time of the last
// backup, the folders' counts), and a task run from a copy writes them into its own
// file as a run does. The questions open at the bottom-left corner of "Start backup".
// UI thread only.
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "backup/direct_start.h"
#include "editor/editor_run_host.h"
#include "editor/editor_session.h"
#include "editor/task_file_flows.h"

class TEditorDirectStart final : public IDirectStartEditor {
 public:
  // None is owned; all outlive the object. refresh shows the session again in the
  // window after the start changed it; reloadViewer reads the log viewer's text anew
  // when it is open, once the run's log is closed (either may be empty).
  TEditorDirectStart(TEditorSession& session, TTaskFileFlows& flows, IEditorRunHost& host,
                     std::function<void()> refresh, std::function<void()> reloadViewer = {});
  ~TEditorDirectStart() override;
  TEditorDirectStart(const TEditorDirectStart&) = delete;
  TEditorDirectStart& operator=(const TEditorDirectStart&) = delete;

  // The start of the task in the editor; doBackup false simulates. The result of the
  // last run, or brError when the start stopped before one.
  TBuResult Start(bool doBackup);

  bool OpenTask(const QString& path) override;
  void RescanSources() override;
  const TBackupTask& Task() const override { return m_session.Draft(); }
  QString TaskPath() const override { return m_session.ActTaskName; }
  bool UsedByAlternatingSchedule(const QString& path) override;
  bool CheckTaskSettings(QPoint pos) override;
  bool SaveTaskInteractive() override;
  QString TaskFileForRun() override;
  QString ZipNameField() const override { return m_session.Draft().ZipNameText; }
  QString DestinationField() const override { return m_session.Draft().Destination; }
  bool Changed() const override { return m_session.EditStatus() == TEditStatus::esChanged; }
  void StoreTask() override;
  void ShowDirSummary() override;
  void ReloadViewer() override;
  void PerformAction(TBuResult action) override { m_host.PerformAction(action); }
  void ShowError(const QString& text, QPoint pos) override;
  int AskYesNoCancel(const QString& text, QPoint pos) override;
  bool AskYesNo(const QString& text, QPoint pos) override;
  bool AskText(const QString& title, const QString& label, QString& text) override;

  // Where the start's questions open.
  static TUiAnchor StartAnchor() { return {QStringLiteral("StartBtn"), TAnchorCorner::BottomLeft}; }

 private:
  // The run's results from the file it ran into the editor's task (and from a copy
  // into the task's own file).
  void TakeRunResults();

  TEditorSession& m_session;
  TTaskFileFlows& m_flows;
  IEditorRunHost& m_host;
  std::function<void()> m_refresh;
  std::function<void()> m_reloadViewer;
  QString m_runFile;                         // the file the last run loaded
  std::unique_ptr<QTemporaryDir> m_copyDir;  // holds the private copy while it runs
};
