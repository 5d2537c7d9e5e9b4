/*
 * Derives the start screen's hint and duration from the parsed command line, the start flags and
 * one setting.
 */
#include "app/start_screen_rule.h"

#include "foundation/command_options.h"
#include "foundation/translate.h"

QString StartScreenHint(const TCommandLine& cmd, std::uint8_t flags, bool noSplashSetting) {
  const bool runsTasks =
      !cmd.CmdTasks.isEmpty() || cmd.VerifyTask || cmd.CleanTask || cmd.RestTask || cmd.ForceTask;
  // DoEdit lifts only the tasks condition; NoSplash or the setting still empties the hint.
  if (cmd.NoSplash || noSplashSetting || (runsTasks && !cmd.DoEdit)) return QString();
  return (flags & kStartBatch) ? Tr("Starting batch processing") : Tr("Starting Korvane");
}

int StartScreenMilliseconds(const TCommandLine& cmd) { return cmd.StartTask ? 3000 : 1500; }
