#pragma once
// The editor's items that link the task to the rest of the program: an automatic
// schedule ("Time schedule"), a scheduled task ("Task Scheduler", "Edit scheduled
// task"), desktop shortcuts for the task or for several tasks, and "Verify backup".
// Schedules and scheduled tasks refer to the task file, so they need the task saved
// first. UI thread only.
#include <QPoint>
#include <QString>
#include <QStringList>

class IEditorCommands;
class IEditorHost;
class TEditorSession;
class TTaskFileFlows;

class TTaskLinkCommands final {
 public:
  // None is owned; all outlive this object. commands may be null: the items then
  // only say that they are not available here.
  TTaskLinkCommands(TEditorSession& session, TTaskFileFlows& flows, IEditorHost& host,
                    IEditorCommands* commands);

  // "Time schedule" at the button's corner pos: true when the editor is to close with OK.
  bool AutoSchedule(const QPoint& pos);
  // "Task Scheduler": a new scheduled task for the saved task.
  void AddScheduledTask();
  // "Edit scheduled task".
  void EditScheduledTask();
  // A desktop shortcut that starts taskFile or one of the automatic schedules.
  void CreateShortcut(const QString& taskFile);
  // Picks task files and makes one shortcut that starts them all.
  void SeveralTasks();
  // A desktop shortcut named name that starts the task files taskNames (quoted,
  // separated by blanks).
  void CreateMultiShortcut(const QString& name, const QString& description,
                           const QStringList& taskFiles);
  // "Verify backup": the verify dialog on where the shown task's backup lies.
  void VerifyBackup();

 private:
  // Whether the task is saved, or saved now: the rule before schedules.
  bool SavedForSchedule();
  // Writes the shortcut name(.desktop) in the desktop folder after the replace
  // question; reports a failure.
  void WriteShortcut(const QString& name, const QString& arguments, const QString& description,
                     bool runAs);
  bool Available();

  TEditorSession& m_session;
  TTaskFileFlows& m_flows;
  IEditorHost& m_host;
  IEditorCommands* m_commands;
};
