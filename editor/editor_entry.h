#pragma once
// How the rest of the program opens the task editor: with a task file (EditBackupTask)
// or for a new task with a first destination (NewBackupTask). The session is set up
// (the task loaded, the page chosen) before the window shows it; the window runs its
// own loop and returns when closed. The session's environment takes the verdicts of
// the task rules (FillEditorEnv) before the window shows. UI thread only.
#include <QString>

#include "editor/editor_session.h"
#include "editor/task_file_flows.h"

struct TEditorSettings;
class IEditorCommands;
class IEditorRunHost;

// The editor's window as the entry points need it.
class IEditorWindow {
 public:
  virtual ~IEditorWindow() = default;
  // Shows the session's task until the user closes the window.
  virtual void ShowModal(TEditorSession& session) = 0;
  // The task commands and the main window's services the window's controls use, and
  // the settings its placement, destination history and recent tasks are read from
  // and written back to. None is owned; all outlive the next ShowModal. A window
  // without such controls ignores them.
  virtual void Attach(TTaskFileFlows& /*flows*/, IEditorHost& /*host*/,
                      TEditorSettings& /*settings*/) {}
  // The program's runs of the task by hand ("Start backup", "Simulate backup ...");
  // not owned, outlives the next ShowModal. A window without them cannot start a run.
  virtual void AttachRuns(IEditorRunHost& /*runs*/) {}
  // The new-task wizard over the window, after Attach: answers in (the proposed
  // destination) and out. A window without a wizard answers "Configure task".
  virtual TWizardResult RunWizard(TNewTaskAnswers& /*answers*/) { return TWizardResult::mrNo; }
  // The main program's schedules, scheduled tasks and verify dialog; not owned,
  // outlives the next ShowModal. A window without them says so when they are asked for.
  virtual void AttachCommands(IEditorCommands& /*commands*/) {}
};

// Opens taskName at page: the task goes to the top of the history, is loaded and
// shown. The result is the task file when it still exists after the window closed,
// else empty.
QString EditBackupTask(TEditorSession& session, TTaskFileFlows& flows, IEditorWindow& window,
                       const QString& taskName, int page);

// Starts a new task with the destination dir (or the FTP settings when ftp) and shows
// it unless the start was cancelled. The result as for EditBackupTask.
QString NewBackupTask(TEditorSession& session, TTaskFileFlows& flows, IEditorWindow& window,
                      const QString& dir, bool ftp, const TFtpParams& ftpPar);
