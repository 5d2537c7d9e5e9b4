#pragma once
// The task commands of the editor: the question before changes are discarded, new
// tasks (with or without the wizard, and the Thunderbird task), opening (dialog and
// history), saving under the task's name or a new one, import and export of source
// folders, and the reset of the version count. Files are read and written by
// TTaskFile; the main window's services come through IEditorHost and every dialog
// through the session's IEditorUi. UI thread only.
//
// A task file is written only where the user may write it: a read-only file (no write
// bit for its owner), or one the user cannot replace, is refused as a save target. The
// edit status becomes esSaved only after a write succeeded; a failed write leaves the
// old file as it was and the task changed.
#include <QList>
#include <QString>

#include "editor/editor_host.h"
#include "editor/editor_session.h"
#include "editor/task_checks.h"

class TSourceEntries;

class TTaskFileFlows final {
 public:
  // Neither session nor host is owned; both outlive this object.
  TTaskFileFlows(TEditorSession& session, IEditorHost& host);

  // The question before changes are discarded: 0 go on, 1 go on (declined for a task
  // without name), 2 stop. "Yes" goes on only when the task was written.
  int QuerySaveChanges();

  // "New": the new-task start with the current destination, after the question.
  void NewTaskItemClick();
  // Starts a new task with the wizard (or "Configure task" at once when the wizard is
  // off): mrNo leaves a fresh task in the editor, mrYes writes the wizard's task,
  // mrCancel changes nothing.
  TWizardResult StartNewTask(const QString& dir, bool ftp, const TFtpParams& ftpPar);
  // The defaults of a new task without file.
  void ResetTaskDisplay();
  // "New for Thunderbird ...": writes the task for a profile folder and opens it.
  void TbTaskItemClick();
  // Chooses the profile, the destination and the file, and writes the task; taskName
  // becomes the file. False when cancelled or not written.
  bool NewTbTask(QString& taskName);

  // Loads the file for editing; false (source list empty) when it cannot be read.
  // With scan every entry is scanned again when the task asks for it.
  bool OpenTask(const QString& fileName, bool scan);
  // "Open ..." (from the current task's folder) and "Open from task directory ...".
  void OpenTaskItemClick();
  void OpenDefaultItemClick();
  // An entry of "Recently-opened tasks"; a relative one lies in the task folder and
  // gets ".buj" when it has no extension. A missing file leaves the history.
  void LoadFromListClick(const QString& entry);

  // "Save": the checks, then the file (a new name for a task without one or a
  // read-only file). True when a file was written.
  bool SaveTaskItemClick();
  // "Save as ...". True when a file was written.
  bool SaveTaskAsItemClick() { return SaveTaskInteractive(true, false); }
  // Writes the task to its file after the task password. True when written.
  bool StoreTask();
  // True when the task has no task password or the user typed it exactly.
  bool CheckTaskPassword();
  // The save dialog for name; false (name empty) when cancelled.
  bool SelectSaveName(QString& name);
  // The treatment of a fixed encryption password: 0 retain, 1 edit, 2 clear, -1 cancel.
  int AskFixedPassword();
  // Saves under a name the user chooses; checked: the task's checks have run.
  bool SaveTaskInteractive(bool askPwd, bool checked);
  // Writes the task as a new file with version count 1 and makes it the task's file.
  bool StoreNewTask(const QString& fileName);

  // "Reset count ...", "Import ...", "Export ...".
  void ResetCountItemClick();
  void ImportItemClick();
  void ExportItemClick();

  // The session the commands work on.
  TEditorSession& Session() { return m_session; }

  // The folder the file dialogs open in: the current task's folder when it exists,
  // else the task folder.
  QString InitialFolder() const;
  // The task-folder relative name of a task file, as the history keeps it.
  QString HistoryName(const QString& fileName) const;

  // The file goes to the top of the history of opened tasks.
  void AddToTaskHistory(const QString& fileName);

  // Adds the wizard's source folders; set by the source selection of the same window.
  TSourceEntries* Sources = nullptr;

 private:
  void OpenTaskDialog(const QString& folder);
  // False after the message when fileName may not be written by this user.
  bool CheckWritableTarget(const QString& fileName);
  // Applies the choice of AskFixedPassword: 1 asks for a new password, 2 clears it.
  void ApplyFixedPasswordChoice(int choice);
  void ApplyWizardAnswers(const TNewTaskAnswers& answers);
  QString FileFilter() const;

  TEditorSession& m_session;
  IEditorHost& m_host;
  TTaskChecks m_checks;
};

// True when the user may replace the task file: it is not read-only (its owner has the
// write bit) and the user may write it and its folder, or, for a new file, the folder.
bool IsWritableTaskTarget(const QString& fileName);
