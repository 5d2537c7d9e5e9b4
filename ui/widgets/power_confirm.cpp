/*
 * Puts an optional question before a request to end the session, restart or power off, and hands
 * back the answer of RequestPowerAction.
 */
#include "ui/widgets/power_confirm.h"

#include "platform/logind.h"
#include "ui/widgets/message_box.h"

namespace {

bool Confirmed(const QString& question) {
  return question.isEmpty() || ConfirmDialog(question, mbfYes, TDefaultMonitor::dmActiveForm);
}

}  // namespace

bool ExitWindowsConfirmed(const QString& question, unsigned flags, unsigned) {
  if (!Confirmed(question)) return false;
  // Restart outranks power off: flags 3 (shutdown and reboot) restart. ewxForce has no effect
  // here.
  TPowerAction action = TPowerAction::TerminateSession;
  if ((flags & ewxReboot) != 0) {
    action = TPowerAction::Reboot;
  } else if ((flags & (ewxShutdown | ewxPowerOff)) != 0) {
    action = TPowerAction::PowerOff;
  }
  return RequestPowerAction(action);
}

bool InitiateShutdown(const QString& question, bool restart, unsigned) {
  if (!Confirmed(question)) return false;
  return RequestPowerAction(restart ? TPowerAction::Reboot : TPowerAction::PowerOff);
}
