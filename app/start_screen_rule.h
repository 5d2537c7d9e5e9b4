#pragma once
// Whether a start shows the start screen, and its hint: "-hide", the setting "Without
// splash screen", and tasks to run from the command line (unless they are to be
// edited) leave it out. Pure; main thread at start-up.
#include <QString>
#include <cstdint>

#include "app/command_line.h"

// The hint of the start screen: "Starting batch processing" for a batch start (start
// flag kStartBatch), else "Starting Korvane"; empty when the start shows no screen.
QString StartScreenHint(const TCommandLine& cmd, std::uint8_t flags, bool noSplashSetting);

// How long the start screen stays: until the first tick of the start timer, which
// comes later for an automatic start.
int StartScreenMilliseconds(const TCommandLine& cmd);
