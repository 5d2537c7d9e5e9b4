/*
 * Both entry points map their mode to a TPowerAction and make one RequestPower call. An accepted
 * request returns at once and leaves the program state alone. A refused one goes through
 * ReportFailure, which builds a single text for the user and the event log and then settles the
 * exit code.
 */
#include "app/power_actions.h"

#include "app/run_jobs.h"
#include "foundation/program_texts.h"
#include "foundation/safe_format.h"
#include "foundation/translate.h"

namespace {

void ReportFailure(const char* pattern, quint32 eventId, TInteraction interaction,
                   ISystemActions& system, TProgramState& state) {
  const QString text = SafeFormat(Tr(pattern), Tr("The session manager refused the request."));
  if (IsErrorPromptMode(interaction))
    system.ShowError(text);
  else
    system.WriteLine(text);
  if (state.EventSourceRegistered) system.WriteEvent(1, eventId, {text});
  // The first failure wins: a start that already holds code 5 keeps it after a refused request.
  if (state.ProgramExitCode == 0) state.ProgramExitCode = kExitActionFailed;
}

}  // namespace

TPowerAction PowerActionOf(TDownMode mode) {
  switch (mode) {
    case TDownMode::dmPowerOff:
    case TDownMode::dmShutdown:
    case TDownMode::dmIdleOff:
    case TDownMode::dmHybrid:
      return TPowerAction::PowerOff;
    case TDownMode::dmRestart:
      return TPowerAction::Reboot;
    // dmNone lands here too and ends the session, so callers must not pass it to mean "do
    // nothing".
    default:
      return TPowerAction::TerminateSession;
  }
}

bool ShutdownSystem(TDownMode mode, TInteraction interaction, ISystemActions& system,
                    TProgramState& state) {
  if (system.RequestPower(PowerActionOf(mode))) return true;
  ReportFailure("Error on shutting down or logging off!\n%s", kEventShutdownFailed, interaction,
                system, state);
  return false;
}

bool SuspendSystem(TSuspendMode mode, TInteraction interaction, ISystemActions& system,
                   TProgramState& state) {
  const TPowerAction action =
      mode == TSuspendMode::smHibernate ? TPowerAction::Hibernate : TPowerAction::Suspend;
  if (system.RequestPower(action)) return true;
  ReportFailure("Error on suspending system!\n%s", kEventSuspendFailed, interaction, system, state);
  return false;
}
