/*
 * Takes a start from its arguments and environment to an exit code. PreparePlanerStart works out
 * the folders, then the command line, the settings file's name and at last the settings, in this
 * order because later steps use the results of earlier ones. RunPlaner hands the result to a
 * TPlaner and turns the outcome of CheckSchedule into 0 or 1.
 */
#include "planer/planer_start.h"

#include "foundation/companion_program.h"
#include "foundation/korvane_starter.h"
#include "foundation/stream_errors.h"
#include "foundation/translate.h"
#include "foundation/unicode_ini_file.h"
#include "planer/planer.h"
#include "planer/planer_command_line.h"
#include "planer/planer_services.h"
#include "planer/planer_settings.h"

namespace {

// A failed read is reported, and the start goes on with no schedules and the default job folder.
TPlanerSettings ReadSettings(const QString& iniName, const QString& defaultJobDir,
                             IPlanerMessages& messages) {
  try {
    const auto ini = TUnicodeIniFile::CreateForRead(iniName);
    return ReadPlanerSettings(ini, defaultJobDir);
  } catch (const EStreamError& e) {
    messages.ShowError(e.Message());
  }
  TPlanerSettings none;
  none.JobDir = defaultJobDir;
  return none;
}

}  // namespace

bool IsBatchSession(const QProcessEnvironment& env) {
  // Checked first, so a unit that has a DISPLAY in its environment still counts as batch.
  if (!env.value(QStringLiteral("INVOCATION_ID")).isEmpty()) return true;
  return env.value(QStringLiteral("DISPLAY")).isEmpty() &&
         env.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty();
}

TPlanerStart PreparePlanerStart(const QStringList& args, const QProcessEnvironment& env,
                                IPlanerMessages& messages) {
  QString appPath, userPath;
  GetSettingsFolders(appPath, userPath);
  const TPlanerCommandLine cmd = ParsePlanerCommandLine(args, appPath);

  TPlanerStart start;
  TPlanerSetup& setup = start.Setup;
  setup.KvPath = KorvaneExecutable();
  setup.IniName = cmd.UseAltIni ? cmd.IniName : CompanionSettingsFile(appPath);
  setup.SchedName = cmd.SchedName;
  setup.OtherOptions = cmd.OtherOptions;
  setup.DefOptions = DefaultKorvaneOptions(cmd.UseAltIni, setup.IniName);
  setup.IsBatch = IsBatchSession(env);
  setup.IntAct = cmd.IntAct;
  setup.Wait = cmd.Wait;
  start.Dark = cmd.Dark;
  start.DefaultJobDir = userPath + QStringLiteral("Korvane/");
  start.Settings = ReadSettings(setup.IniName, start.DefaultJobDir, messages);
  // Known only after the settings are read: the file's JobDir, or the default where the key is
  // missing.
  setup.JobDir = start.Settings.JobDir;
  return start;
}

int RunPlaner(const QStringList& args, const QProcessEnvironment& env, std::FILE* out) {
  TTerminalMessages messages(out);
  TPlanerStart start = PreparePlanerStart(args, env, messages);
  // These and messages are declared before the planer, so they still exist while it is destroyed.
  TEventLogEvents events;
  TChildProgramStarter starter;
  TPlaner planer(std::move(start.Setup), std::move(start.Settings.Schedules), messages, events,
                 starter, [] { return QDate::currentDate(); });
  switch (planer.CheckSchedule()) {
    case TPlanerOutcome::poDone:
      return 0;
    case TPlanerOutcome::poFailed:
      return 1;
    case TPlanerOutcome::poWindowNeeded:
      break;
  }
  // Without a display there is no window to edit the schedules in.
  messages.ShowError(
      Tr("The window for editing schedules is not available; start kvplaner with the name of a "
         "schedule."));
  return 1;
}
