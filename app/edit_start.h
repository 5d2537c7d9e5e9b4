#pragma once
// korvane -edit and the main window's "New task"/"Edit task": the task editor on a task
// file or on a new task, with the editor's settings (placement, destination history,
// recently opened tasks, type lists) read from the program's settings file before and
// written back after. Without a window to show it in (no display) -edit says so in one
// line and ends with exit code 1, the task file untouched. Main thread.
#include <QString>
#include <QStringList>

#include "app/global_settings.h"

struct TFtpParams;
class IEditorCommands;
class IEditorRunHost;
class IEditorUi;
class IEditorWindow;
class ITaskServices;

// What the editor is shown with: the window, its questions and dialogs, and the task
// services of its scans and messages (the quiet ones when null), and the runs of the
// task by hand (none when null). Not owned.
struct TEditorFrame {
  IEditorWindow* window = nullptr;
  IEditorUi* ui = nullptr;
  ITaskServices* services = nullptr;
  IEditorRunHost* runs = nullptr;
  IEditorCommands* commands = nullptr;     // schedules and verify; none: not reachable
  const TFtpParams* newTaskFtp = nullptr;  // a new task writes to this server, not a folder
};

// Opens the editor on taskPath at page, or on a new task (empty taskPath: with the
// first destination dir). iniName is the settings file. The result is the task file
// when it exists after the window closed, else empty.
QString RunTaskEditor(const QString& taskPath, int page, const QString& dir, TProgramState& state,
                      TGlobalSettings& settings, const QString& iniName, const TEditorFrame& frame);

// Puts the task files at the top of the editor's list of recently opened tasks in the
// settings file iniName, one after the other (the last of tasks ends at the top), each
// named relative to taskFolder when it lies there and listed once: tasks started from
// the main window are at hand when the editor opens next. The list keeps its most
// recent 25 entries. A file that cannot be written keeps its old list.
void AddTasksToEditorHistory(const QStringList& tasks, const QString& taskFolder,
                             const QString& iniName);

// Opens taskArg (a bare name lies in the task folder) in the frame's window. The exit
// code: 0 once the window was closed, 1 when there is no window.
int RunEditStart(const QString& taskArg, TProgramState& state, TGlobalSettings& settings,
                 const QString& iniName, const TEditorFrame& frame);
