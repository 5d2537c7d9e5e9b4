/*
 * Turns the result of a password question into the run's next step, with skipping as the fallback.
 */
#include "tools/password_answer.h"

#include "task/run_ui.h"

TPwdAnswer PasswordAnswer(int queryResult) {
  switch (queryResult) {
    case kRunPasswordOk:
      return TPwdAnswer::paGo;
    case kRunPasswordCancel:
      return TPwdAnswer::paStop;
    case kRunPasswordNoAnswer:
      return TPwdAnswer::paNoAnswer;
    default:
      return TPwdAnswer::paSkip;
  }
}
