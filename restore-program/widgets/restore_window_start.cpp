/*
 * Starts the desktop application in a fixed order: the platform list is set before QApplication
 * reads it, the language and colours before TMainForm creates its widgets.
 */
#include "restore-program/widgets/restore_window_start.h"

#include <QApplication>
#include <QDate>

#include "platform/display_session.h"
#include "restore-program/restore_start.h"
#include "restore-program/widgets/main_form.h"
#include "ui/widgets/kv_dialog.h"
#include "ui/widgets/style_utils.h"
#include "ui/widgets/ui_language.h"

int RunRestoreWindow(int& argc, char** argv, std::FILE* out) {
  qputenv("QT_QPA_PLATFORM", PlatformsWithFallback());
  QApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  if (QGuiApplication::platformName() == QLatin1String("offscreen"))
    return RunRestoreProgram(args, out);
  StartProgramLanguage(args);
  const TRestoreStart start = PrepareRestoreStart(args, QDate::currentDate());
  ApplyDarkChoice(start.CommandLine.Dark, start.Settings.DarkMode);
  TMainForm form(start);
  SetMainWindow(&form);
  form.show();
  app.exec();
  // form is still alive here, so the main-window pointer is cleared before the object it refers to
  // is destroyed.
  SetMainWindow(nullptr);
  return 0;
}
