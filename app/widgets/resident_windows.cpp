#include "app/widgets/resident_windows.h"

#include <QSystemTrayIcon>

#include "app/resident_duties.h"
#include "app/widgets/auto_schedules_page.h"
#include "app/widgets/main_form.h"
#include "app/widgets/tray_host.h"
#include "app/widgets/window_main_start.h"
#include "app/widgets/window_routes.h"
#include "tools/widgets/cleanup_dialog.h"
#include "tools/widgets/restore_dialog.h"
#include "tools/widgets/verify_dialog.h"
#include "ui/widgets/msg_dialog.h"

TResidentWindows::TResidentWindows(TMainWindowContext& context, TResidentDuties& duties,
                                   TTrayIndicator* tray, IMainWindowRoutes* routes)
    : m_duties(duties), m_messages([](const QString& text) { InfoMsg(text); }) {
  if (!routes) m_windowRoutes = std::make_unique<TWindowRoutes>(context, m_messages);
  m_form = std::make_unique<TBuMainForm>(context, routes ? *routes : *m_windowRoutes);
  TBuMainForm& form = *m_form;
  if (m_windowRoutes) {
    JoinMainWindow(*m_windowRoutes, form);
    // A run by hand that ends with a shut-down, log-off or suspend goes the way of the
    // icon's menu: the log-off backups run before the program ends with the action.
    m_windowRoutes->SetAfterRun(
        [&duties](TBuResult result) { duties.SessionEnd().PerformAction(result); });
  }
  form.setAttribute(Qt::WA_QuitOnClose, false);
  // Where the desktop has no notification area the window goes on alone.
  if (tray && QSystemTrayIcon::isSystemTrayAvailable()) {
    m_trayHost = std::make_unique<TTrayHost>(context, form, *tray, duties);
    m_trayHost->Show();
  }
  form.SetHandOversIgnored([&duties] { return duties.SessionEnd().IdleBackup; });
  duties.OnCloseWindows = [&form] { form.hide(); };
  // A timed slot does not run beside a run of the window: the next tick tries again.
  duties.ScheduleTimer().Guard = [&form](const std::function<void()>& work) {
    if (!form.RunActive()) form.RunGuarded(work);
  };
  QObject::connect(&form, &TBuMainForm::closed, &form, [this] { WindowClosed(); });
  QObject::connect(&form.AutoPage(), &TAutoSchedulesPage::flagsChanged, &form,
                   [&duties] { duties.Refresh(); });
}

TResidentWindows::~TResidentWindows() {
  m_duties.OnCloseWindows = nullptr;
  m_duties.ScheduleTimer().Guard = nullptr;
  m_trayHost.reset();
  m_form.reset();
}

void TResidentWindows::WindowClosed() {
  if (m_trayHost && m_trayHost->WindowClosed()) {
    m_duties.Refresh();
    return;
  }
  // The program ends: the tool dialogs' settings are written now, not only when the
  // dialogs go at the very end.
  SaveRestoreSettings();
  SaveVerifySettings();
  SaveCleanupSettings();
  m_duties.EndProgram();
}
