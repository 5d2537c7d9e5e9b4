/*
 * Takes one desktop start from the command line to its exit code. PreparePlanerStart turns the
 * arguments into setup and settings; a TPlaner tries the named schedule with them, and if the
 * start goes on, the same setup fills the context from which THauptForm is built. One starter
 * serves both the run and the window, so it is declared ahead of them and outlives both.
 */
#include "planer/widgets/planer_window_start.h"

#include <QApplication>
#include <QDate>
#include <QDir>

#include "foundation/companion_program.h"
#include "foundation/shell_folders.h"
#include "planer/planer_services.h"
#include "planer/planer_start.h"
#include "planer/widgets/haupt_form.h"
#include "planer/widgets/window_planer_messages.h"
#include "platform/display_session.h"
#include "ui/widgets/kv_dialog.h"
#include "ui/widgets/style_utils.h"
#include "ui/widgets/ui_language.h"
#include "winsched/user_task_scheduler.h"

namespace {

// Ignores case, so "docs weekly" finds "Docs Weekly".
bool NamesASchedule(const TPlanerStart& start) {
  for (const TSchedTask& task : start.Settings.Schedules)
    if (task.SName.compare(start.Setup.SchedName, Qt::CaseInsensitive) == 0) return true;
  return false;
}

}  // namespace

int RunPlanerWindow(int& argc, char** argv, std::FILE* out) {
  // Qt reads this variable while QApplication is constructed, so it must be set first.
  qputenv("QT_QPA_PLATFORM", PlatformsWithFallback());
  QApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  if (QGuiApplication::platformName() == QLatin1String("offscreen"))
    return RunPlaner(args, env, out);
  StartProgramLanguage(args);
  TWindowPlanerMessages messages;
  TPlanerStart start = PreparePlanerStart(args, env, messages);
  if (start.Dark) SetDarkMode(true);
  TChildProgramStarter starter;
  if (!start.Setup.SchedName.isEmpty()) {
    TEventLogEvents events;
    const bool known = NamesASchedule(start);
    TPlaner planer(start.Setup, start.Settings.Schedules, messages, events, starter,
                   [] { return QDate::currentDate(); });
    // With IsBatch an unknown name ends here too, while poWindowNeeded opens the window even for a
    // known one.
    const TPlanerOutcome outcome = planer.CheckSchedule();
    // A run by name ends here; only a name that is not found leads on to the window.
    if (outcome != TPlanerOutcome::poWindowNeeded && (known || start.Setup.IsBatch))
      return outcome == TPlanerOutcome::poFailed ? 1 : 0;
  }
  THauptFormContext context;
  context.Setup = start.Setup;
  context.DefaultJobDir = start.DefaultJobDir;
  context.ProgramFile = QCoreApplication::applicationFilePath();
  context.DesktopDir = GetShellFolder(CSIDL_DESKTOPDIRECTORY);
  context.Scheduler = UserTaskScheduler();
  THauptForm form(std::move(context), starter);
  SetMainWindow(&form);
  form.show();
  app.exec();
  // Cleared while form still exists, so that no pointer to a destroyed window is kept.
  SetMainWindow(nullptr);
  return 0;
}
