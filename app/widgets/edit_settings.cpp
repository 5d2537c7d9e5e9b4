/*
 * Supplies the preferences dialog with the paths, printers and abilities of this system and puts a
 * confirmed choice into effect. MakePrefsEnv gathers the surroundings from the context and the
 * desktop; EditSettings takes them, shows the dialog and then updates settings, state and look in
 * that order.
 */
#include "app/widgets/edit_settings.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPrinterInfo>
#include <QStandardPaths>

#include "app/command_line.h"
#include "app/global_settings.h"
#include "app/main_window_start.h"
#include "app/prefs_apply.h"
#include "foundation/path_utils.h"
#include "foundation/settings_folder.h"
#include "ui/widgets/style_utils.h"

namespace {

// A hybrid sleep writes the memory to disk and then suspends: the kernel must offer both.
bool HybridSleepSupported() {
  QFile states(QStringLiteral("/sys/power/state"));
  if (!states.open(QIODevice::ReadOnly)) return false;
  const QByteArray offered = states.readAll();
  // The file holds one line of words: "freeze mem disk" gives true, "freeze mem" false. A file
  // that can't be opened counts as no support.
  return offered.contains("mem") && offered.contains("disk");
}

}  // namespace

TPrefsEnv MakePrefsEnv(const TMainWindowContext& context) {
  TPrefsEnv env;
  env.userApplications = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                         QStringLiteral("/applications");
  env.machineApplications = QStringLiteral("/usr/share/applications");
  env.program = QCoreApplication::applicationFilePath();
  env.settingsFile = context.settings.IniName;
  QString appData, documents, programFiles;
  GetSettingsFolders(appData, documents, programFiles);
  env.defaultSettingsFolder = appData;
  env.documents = documents;
  env.defTaskDir = context.settings.DefTaskDir;
  env.taskFolder = context.state.TaskFolder;
  env.programTemp = context.settings.ProgramTemp;
  env.printers = QPrinterInfo::availablePrinterNames();
  env.hybridSupported = HybridSleepSupported();
  env.eventSourceRegistered = context.state.EventSourceRegistered;
  return env;
}

// env comes by value because the dialog's answers, newSettingsFile and updateChanged, are read
// back from this copy. A cancelled dialog returns before anything is applied.
bool EditSettings(TMainWindowContext& context, int page, TPrefsEnv env) {
  TKvSettings& settings = context.state.ProgramSettings;
  if (!ShowPrefsDialog(page, settings, env)) return false;
  ApplyPreferences(context.settings, env.newSettingsFile, env.updateChanged);
  // Copied after ApplyPreferences, since a new settings file may have changed IniName; taken
  // earlier, the state would keep naming the old file.
  context.state.SettingsFileName = context.settings.IniName;
  ApplyDarkChoice(context.cmd.UseDarkMode, settings.ViewSettings.DarkMode);
  return true;
}
