#pragma once
// korvane -restore, -verify or -clean with one task file, neither "force" nor an
// interaction mode, on a desktop: the task opens in its dialog instead of running, so
// that a task file opened from the desktop can be looked at, changed and started
// there. With "force" or an interaction mode ("-prompt:...") the task runs as a batch
// start. Main thread.
#include <QString>
#include <functional>

#include "app/command_line.h"
#include "foundation/program_state.h"

// The dialogs of the tool tasks (app/widgets/ shows them); each edits the task file
// modally and returns the task file it holds at the end.
class IToolDialogs {
 public:
  virtual ~IToolDialogs() = default;
  virtual QString ShowRestoreTask(const QString& taskFile) = 0;
  virtual QString ShowVerifyTask(const QString& taskFile) = 0;
  virtual QString ShowCleanupTask(const QString& taskFile) = 0;
};

// Whether the command line opens its tool task in the dialog.
bool OpensToolDialog(const TCommandLine& cmd);

// Opens the task of cmd (a bare name lies in the task folder) in its dialog. Exit
// code 0 once the dialog closed; 1 with a message to report when the file is missing.
int RunToolDialogStart(const TCommandLine& cmd, const TProgramState& state, IToolDialogs& dialogs,
                       const std::function<void(const QString&)>& report);
