#pragma once
// Carrying out a shut-down, log-off, restart or suspend through the session manager,
// with the same failure report for batch starts and the background program: the
// message (shown where the interaction mode shows errors, else a line on standard
// error), event 0xC0000012 or 0xC0000013 when the event source is registered, and
// a failure exit code for a start that had none. UI thread.
#include "app/system_actions.h"
#include "foundation/program_state.h"
#include "foundation/settings_types.h"

inline constexpr quint32 kEventShutdownFailed = 0xC0000012;
inline constexpr quint32 kEventSuspendFailed = 0xC0000013;

// The session manager's action for a down mode: power-off for dmPowerOff,
// dmShutdown, dmIdleOff and dmHybrid, reboot for dmRestart, the end of the session
// for dmLogOff and dmNone.
TPowerAction PowerActionOf(TDownMode mode);

// Carries out mode; false when the session manager refused (reported).
bool ShutdownSystem(TDownMode mode, TInteraction interaction, ISystemActions& system,
                    TProgramState& state);
// Suspends to memory, or to disk for smHibernate; false when refused (reported).
bool SuspendSystem(TSuspendMode mode, TInteraction interaction, ISystemActions& system,
                   TProgramState& state);
