/*
 * Decides whether a command line opens its tool task in a dialog, and opens it. RunToolDialogStart
 * does not repeat the checks of OpensToolDialog and treats whatever is neither restore nor verify
 * as clean-up, so the decision has to come first.
 */
#include "app/tool_dialog_start.h"

#include <QFileInfo>

#include "foundation/safe_format.h"
#include "foundation/task_placeholders.h"
#include "foundation/translate.h"

bool OpensToolDialog(const TCommandLine& cmd) {
  return (cmd.RestTask || cmd.VerifyTask || cmd.CleanTask) && !cmd.ForceGiven &&
         cmd.InterActiveMode == TInteraction::iaNone && SplitTaskList(cmd.CmdTasks).size() == 1;
}

int RunToolDialogStart(const TCommandLine& cmd, const TProgramState& state, IToolDialogs& dialogs,
                       const std::function<void(const QString&)>& report) {
  const QString extension = cmd.RestTask     ? QStringLiteral("rsj")
                            : cmd.VerifyTask ? QStringLiteral("vfj")
                                             : QStringLiteral("cuj");
  // value(0) yields an empty string for an empty list instead of reading past its end.
  const QString file = MakeTaskPath(SplitTaskList(cmd.CmdTasks).value(0), extension, state);
  if (!QFileInfo(file).isFile()) {
    report(SafeFormat(Tr("File\r\n\"%s\"\r\nnot found!"), file));
    return 1;
  }
  if (cmd.RestTask)
    dialogs.ShowRestoreTask(file);
  else if (cmd.VerifyTask)
    dialogs.ShowVerifyTask(file);
  else
    dialogs.ShowCleanupTask(file);
  return 0;
}
