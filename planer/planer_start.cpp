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

TPlanerSettings ReadSettings(const QString& iniName, const QString& userPath, TTerminalMessages& messages) {
  try {
    const auto ini = TUnicodeIniFile::CreateForRead(iniName);
    return ReadPlanerSettings(ini, userPath + QStringLiteral("Korvane/"));
  } catch (const EStreamError& e) {
    messages.ShowError(e.Message());
  }
  TPlanerSettings none;
  none.JobDir = userPath + QStringLiteral("Korvane/");
  return none;
}

}  // namespace

bool IsBatchSession(const QProcessEnvironment& env) {
  if (!env.value(QStringLiteral("INVOCATION_ID")).isEmpty()) return true;
  return env.value(QStringLiteral("DISPLAY")).isEmpty() && env.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty();
}

int RunPlaner(const QStringList& args, const QProcessEnvironment& env, std::FILE* out) {
  QString appPath, userPath;
  GetSettingsFolders(appPath, userPath);
  const TPlanerCommandLine cmd = ParsePlanerCommandLine(args, appPath);

  TPlanerSetup setup;
  setup.KvPath = KorvaneExecutable();
  setup.IniName = cmd.UseAltIni ? cmd.IniName : CompanionSettingsFile(appPath);
  setup.SchedName = cmd.SchedName;
  setup.OtherOptions = cmd.OtherOptions;
  setup.DefOptions = DefaultKorvaneOptions(cmd.UseAltIni, setup.IniName);
  setup.IsBatch = IsBatchSession(env);
  setup.IntAct = cmd.IntAct;
  setup.Wait = cmd.Wait;

  TTerminalMessages messages(out);
  TPlanerSettings settings = ReadSettings(setup.IniName, userPath, messages);
  setup.JobDir = settings.JobDir;
  TEventLogEvents events;
  TChildProgramStarter starter;
  TPlaner planer(std::move(setup), std::move(settings.Schedules), messages, events, starter,
                 [] { return QDate::currentDate(); });
  if (planer.CheckSchedule()) return 0;
  // The window that would follow does not exist yet.
  messages.ShowError(Tr("The window for editing schedules is not available; start kvplaner with the name of a schedule."));
  return 1;
}
