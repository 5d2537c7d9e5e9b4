#include "app/widgets/window_main_start.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSystemTrayIcon>
#include <memory>

#include "app/main_window_routes.h"
#include "app/start_flags.h"
#include "app/widgets/main_form.h"
#include "app/widgets/tray_host.h"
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
  TMessageRoutes messages([](const QString& text) { InfoMsg(text); });
  TWindowRoutes windows(context, messages);
  TBuMainForm form(context, m_routes ? *m_routes : windows);
  JoinMainWindow(windows, form);
  form.setAttribute(Qt::WA_QuitOnClose, false);
  std::unique_ptr<TTrayHost> tray;
  // Where the desktop has no notification area the window goes on alone.
  if (m_tray && QSystemTrayIcon::isSystemTrayAvailable()) {
    tray = std::make_unique<TTrayHost>(context, form, *m_tray);
    tray->Show();
    form.SetHandOversIgnored([&tray] { return tray && tray->SessionEnd().IdleBackup; });
  }
  if (m_beforeShow) m_beforeShow();
  form.show();
  form.InitProgram();
  form.Updates().AutoCheckForUpdate();
  // An update offer stays in front of the program's windows when they come forward.
  QObject::connect(qApp, &QGuiApplication::applicationStateChanged, &form,
                   [](Qt::ApplicationState state) {
                     if (state == Qt::ApplicationActive) UpdateDialogToFront();
                   });
  QEventLoop loop;
  // With "Keep running in background" the closed window leaves the program in the
  // notification area until its menu ends it.
  QObject::connect(&form, &TBuMainForm::closed, &loop, [&] {
    if (!tray || !tray->WindowClosed()) loop.quit();
  });
  if (tray)
    QObject::connect(tray.get(), &TTrayHost::quitRequested, &loop, [&] {
      context.settings.SaveToIni();
      loop.quit();
    });
  if (form.isVisible()) loop.exec();
  if (tray) {
    m_tray->DeleteIcon();
    tray->SessionEnd().Finish();
  }
  return context.state.ProgramExitCode;
}
