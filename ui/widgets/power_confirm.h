#pragma once
// Ending the session or switching the computer off after an optional question, through
// logind (platform/logind.h; KORVANE_POWER_DRYRUN records the request instead). Main
// thread only, since the question is a window.
#include <QString>

// The session-end flags of the suite's settings, a bit each.
enum TExitFlags : unsigned {
  ewxLogOff = 0,
  ewxShutdown = 1,
  ewxReboot = 2,
  ewxForce = 4,
  ewxPowerOff = 8
};

// Asks question (Yes/No; none when empty), then ends the session (ewxLogOff), restarts
// (ewxReboot) or powers off (ewxShutdown, ewxPowerOff). False for No and when logind
// refuses. The reason has no counterpart on Linux.
bool ExitWindowsConfirmed(const QString& question, unsigned flags, unsigned reason);
// Asks question, then powers off or restarts. False for No and when logind refuses.
bool InitiateShutdown(const QString& question, bool restart, unsigned reason);
