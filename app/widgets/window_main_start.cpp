/*
 * Runs the main window from its first showing to the program's exit code. Run builds the windows
 * around the start's resident duties, shows the form and waits in an event loop of its own. The
 * duties end that wait through OnEndProgram, after which they are wound up in a fixed order.
 * JoinMainWindow links the routes back to the form, and AskHandOver puts a later start's question.
 */
#include "app/widgets/window_main_start.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>

#include "app/main_window_routes.h"
#include "app/resident_duties.h"
#include "app/start_flags.h"
#include "app/widgets/main_form.h"
#include "app/widgets/resident_windows.h"
#include "app/widgets/update_checks.h"
#include "app/widgets/update_dialog.h"
#include "app/widgets/window_routes.h"
#include "editor/widgets/start_dialog.h"
#include "foundation/path_utils.h"
#include "foundation/program_texts.h"
#include "foundation/safe_format.h"
#include "foundation/translate.h"
#include "ui/widgets/msg_dialog.h"
#include "ui/widgets/tray_indicator.h"

void JoinMainWindow(TWindowRoutes& routes, TBuMainForm& form) {
  routes.SetRunGuard([&form](const std::function<void()>& job) { form.RunGuarded(job); });
  routes.SetSchedulePage([&form](int slot) { form.ShowSchedules(slot); });
}

int TWindowMainStart::AskHandOver(const QString& task, const QString& settingsFile) {
  return ShowStartDialog(GetStartTitle(), AddExt(task, QStringLiteral("buj"), 1), settingsFile);
}

int TWindowMainStart::Run(TMainWindowContext& context) {
  TResidentDuties& duties = *context.duties;
  TResidentWindows windows(context, duties, m_tray, m_routes);
  TBuMainForm& form = windows.Form();
  QEventLoop loop;
  // The handler refers to locals of this call, so it is taken away again below before loop and
  // windows go.
  duties.OnEndProgram = [&] {
    context.settings.SaveToIni();
    loop.quit();
  };
  if (m_beforeShow) m_beforeShow();
  form.show();
  form.InitProgram();
  form.Updates().AutoCheckForUpdate();
  // An update offer stays in front of the program's windows when they come forward.
  QObject::connect(qApp, &QGuiApplication::applicationStateChanged, &form,
                   [](Qt::ApplicationState state) {
                     if (state == Qt::ApplicationActive) UpdateDialogToFront();
                   });
  duties.Begin(context.cmd.InterActiveMode);
  // QEventLoop forgets a quit() that came before exec(). If the window has already gone by now,
  // entering the loop could wait forever, so it is skipped.
  if (form.isVisible()) loop.exec();
  duties.End();
  duties.OnEndProgram = nullptr;
  if (windows.Tray()) m_tray->DeleteIcon();
  duties.Finish();
  // Read last, so that an exit code set while the duties finish still counts.
  return context.state.ProgramExitCode;
}
