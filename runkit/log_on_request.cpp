/*
 * Flushes a run's log before the viewer gets its name; a request without a log still counts as
 * handled.
 */
#include "runkit/log_on_request.h"

#include "foundation/translate.h"
#include "runkit/task_log.h"
#include "task/run_ui.h"

bool ShowLogOnRequest(int code, TTaskLog& log, IRunUi& ui) {
  if (!(code & kShowLogFlag)) return false;
  if (log.LastLogFile().isEmpty()) {
    ui.ErrorMsg(Tr("No log available!"), 0);
    return true;
  }
  log.FlushLogFile(0);
  ui.ShowLogFile(log.LastLogFile());
  return true;
}
