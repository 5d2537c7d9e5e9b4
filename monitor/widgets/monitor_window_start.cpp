/*
 * Prepares and runs KvMon's window: it chooses the display platform, gathers the paths and options
 * into a context, builds the form and stays in the event loop until the form signals Ended.
 * Landing offscreen hands over to RunKvMon before any window exists, and a missing korvane program
 * ends the start with code 1.
 */
#include "monitor/widgets/monitor_window_start.h"

#include <QApplication>

#include "foundation/companion_program.h"
#include "foundation/korvane_starter.h"
#include "foundation/settings_folder.h"
#include "foundation/shell_folders.h"
#include "monitor/kvmon_start.h"
#include "monitor/monitor_services.h"
#include "monitor/widgets/mon_main_form.h"
#include "monitor/widgets/window_monitor_messages.h"
#include "platform/display_session.h"
#include "ui/widgets/kv_dialog.h"
#include "ui/widgets/msg_dialog.h"
#include "ui/widgets/style_utils.h"
#include "ui/widgets/ui_language.h"

int RunMonitorWindow(int& argc, char** argv, std::FILE* out) {
  // Has to precede the QApplication, whose constructor reads the variable.
  qputenv("QT_QPA_PLATFORM", PlatformsWithFallback());
  QApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  if (QGuiApplication::platformName() == QLatin1String("offscreen")) return RunKvMon(args, out);
  StartProgramLanguage(args);
  TMonMainFormContext context;
  context.Options = ParseKvMonCommandLine(args);
  QString appPath, userPath;
  GetSettingsFolders(appPath, userPath);
  context.KvPath = KorvaneExecutable();
  if (context.KvPath.isEmpty()) {
    ErrorMsg(KorvaneNotFoundText());
    return 1;
  }
  context.IniName = CompanionSettingsFile(appPath);
  context.DefaultJobDir = userPath + QStringLiteral("Korvane/");
  context.ProgramFile = QCoreApplication::applicationFilePath();
  context.AutostartDir = GetShellFolder(CSIDL_STARTUP);
  if (context.Options.Dark) SetDarkMode(true);
  // The window may live on hidden in the notification area: the program ends when the
  // window says so.
  QApplication::setQuitOnLastWindowClosed(false);
  // Declared before the form, which keeps references to both: locals are destroyed in reverse
  // order, so these outlive it.
  TChildKvStarter starter;
  TWindowMonitorMessages messages;
  TMonMainForm form(std::move(context), starter, messages);
  SetMainWindow(&form);
  // Queued, so an Ended sent before exec() runs still ends the program; a direct quit() would have
  // no loop to stop yet.
  QObject::connect(&form, &TMonMainForm::Ended, &app, &QCoreApplication::quit,
                   Qt::QueuedConnection);
  form.CheckForce();
  app.exec();
  SetMainWindow(nullptr);
  return 0;
}
