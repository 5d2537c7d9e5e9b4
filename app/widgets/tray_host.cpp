/*
 * Joins the notification area icon to the main window, the backup runs and the end of the session.
 * BuildMenu hands the menu a set of callbacks, while a click on the icon is turned into a
 * TTrayState, judged by the click rules and carried out by Carry. Settings are shared with the
 * rest of the program, so the menu's tasks, histories and icon mark are filled from them again at
 * several points. Entries that end the program save the settings before they end the wait of the
 * duties.
 */
#include "app/widgets/tray_host.h"

#include <QApplication>
#include <QCursor>
#include <QSystemTrayIcon>

#include "app/autostart_entry.h"
#include "app/schedule_slots.h"
#include "app/task_list_rules.h"
#include "app/widgets/log_menu.h"
#include "app/widgets/main_form.h"
#include "app/widgets/tool_task_panel.h"
#include "app/widgets/tools_page.h"
#include "app/widgets/tray_menu.h"
#include "app/widgets/update_checks.h"
#include "editor/widgets/start_imm_dialog.h"
#include "foundation/help_file.h"
#include "foundation/program_texts.h"
#include "foundation/shell_folders.h"
#include "foundation/translate.h"
#include "ui/widgets/msg_dialog.h"
#include "ui/widgets/show_info_dialog.h"
#include "ui/widgets/tray_indicator.h"
#include "ui/widgets/window_routines.h"

namespace {

void ShowHelpTopic(const QString& topic) {
  ShowHelp(topic, [](const QString& text) { ErrorMsg(text); });
}

}  // namespace

TTrayHost::TTrayHost(TMainWindowContext& context, TBuMainForm& form, TTrayIndicator& tray,
                     TResidentDuties& duties)
    : m_context(context), m_form(form), m_tray(tray), m_duties(duties) {
  // m_menu has no initial value, so this must come before anything that uses the menu.
  BuildMenu();
  m_tray.SetNotifyIcon(TrayIconName(context.settings.OldIcon));
  // The menu speaks the new language, and holds the main window's new utilities menu.
  connect(&form, &TBuMainForm::languageChanged, this, [this] {
    // The old menu goes with all its actions, so a reference taken from Menu() earlier is no
    // longer valid.
    delete m_menu;
    BuildMenu();
  });
}

void TTrayHost::BuildMenu() {
  TTrayCommands c;
  c.showMainWindow = [this] { ShowMainWindow(); };
  c.startBackups = [this](int tag) { StartBackups(tag); };
  // ShowMainWindow selects the backup page, so the tools page has to be chosen after it.
  c.openTool = [this](int tool) {
    ShowMainWindow();
    m_form.ShowTools(tool);
  };
  // Opening an entry whose file is gone removes it from the list, so the histories are filled
  // again at once.
  c.openToolTask = [this](int tool, const QString& entry) {
    m_form.ToolsPage().Panel(tool).OpenFromHistory(entry, QCursor::pos());
    ShowToolHistories();
  };
  c.standby = [this](bool backup) {
    if (backup)
      SessionEnd().SuspendWithBackups(TSuspendMode::smStandby);
    else
      SessionEnd().DoStandby();
  };
  c.shutdown = [this](TDownMode mode, bool backup) { Shutdown(mode, backup); };
  c.logoff = [this](bool backup) {
    // Once backups are asked for, the program ends only if EndWithBackups returns true.
    if (!backup)
      SessionEnd().LogoffWithoutBackup();
    else if (SessionEnd().EndWithBackups(TDownMode::dmLogOff))
      EndProgram();
  };
  c.showLastLog = [this] { m_form.LogMenu().ShowSelectedLog(); };
  c.showErrorLog = [this] { m_form.LogMenu().ShowProgramLog("KvErrors.log", 0); };
  c.showHelp = [] { ShowHelpTopic(QString()); };
  c.showLicense = [] { ShowHelpTopic(QStringLiteral("kv-info.html#license")); };
  c.showVersion = [] { InfoMsgAt(QPoint(), VersionInfoText(), TDefaultMonitor::dmPrimary); };
  c.chooseIcon = [this](int icon) { ChooseIcon(icon); };
  c.checkForUpdate = [this] { m_form.Updates().CheckForUpdate(); };
  c.resetProgram = [this] { ResetProgram(); };
  c.quit = [this] { EndProgram(); };
  m_menu = new TTrayMenu(std::move(c), &m_form.UtilitiesMenu());
  m_menu->BuildTaskMenu(m_context.settings.AutoTasks);
  ShowToolHistories();
  // The lists can change on the tools page between two openings, so they are read again each time
  // the menu is about to show.
  connect(m_menu, &QMenu::aboutToShow, this, [this] { ShowToolHistories(); });
  m_menu->CheckIcon(m_context.settings.OldIcon);
}

// The menu is created without a parent, so the host has to delete it.
TTrayHost::~TTrayHost() { delete m_menu; }

bool TTrayHost::Show() {
  if (!m_tray.ShowTrayIcon(ProgramTitleWithBuild(3), QString(), QString())) return false;
  QSystemTrayIcon* icon = m_tray.Icon();
  // Only the context and trigger reasons are acted on; others, such as a middle click, do nothing.
  connect(icon, &QSystemTrayIcon::activated, this,
          [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Context)
              RightClick();
            else if (reason == QSystemTrayIcon::Trigger)
              LeftClick();
          });
  return true;
}

// Gathered anew for each click, since the window, a run or a dialog may have changed since the
// last one.
TTrayState TTrayHost::State() const {
  TTrayState s;
  s.quiet = IsQuietMode(m_context.cmd.InterActiveMode);
  // A run of the window or of the schedule timer, or the program ending.
  s.taskActive = m_taskActive || m_form.RunActive() || m_duties.SessionEnd().DownTask;
  s.mainVisible = m_form.isVisible();
  s.ownWindowFirst = QApplication::activeWindow() == &m_form;
  s.keepInBackground = m_context.settings.SysTray;
  s.modalOrProgressInUse = QApplication::activeModalWidget() != nullptr;
  s.windowsVisible = m_form.isVisible();
  s.messageOpen = QApplication::activeModalWidget() != nullptr;
  return s;
}

void TTrayHost::LeftClick() { Carry(LeftClickAction(State())); }

void TTrayHost::RightClick() { Carry(RightClickAction(State())); }

void TTrayHost::Carry(TTrayClick action) {
  switch (action) {
    case TTrayClick::kToBackground:
      m_form.close();
      break;
    case TTrayClick::kShowInfo:
      ShowTrayInfo();
      break;
    case TTrayClick::kAskReset:
      // The answer decides only about the reset; the main window comes up either way.
      if (ConfirmMsgAt(QCursor::pos(),
                       GetCaptionWithTask(QString(), QString()) + QStringLiteral("\r\n") +
                           Tr("Reset program windows to default position?"),
                       TMsgDlgBtn::mbNo, TDefaultMonitor::dmPrimary))
        m_form.ResetWindows(1);
      ShowMainWindow();
      break;
    case TTrayClick::kMenu:
      m_menu->popup(QCursor::pos());
      break;
    case TTrayClick::kNothing:
      break;
    default:
      ShowMainWindow();
      break;  // the progress window is modal to the application
  }
}

// Always ends on the backup page, so a caller that wants another page must select it afterwards.
void TTrayHost::ShowMainWindow() {
  m_form.show();
  m_form.raise();
  m_form.activateWindow();
  m_form.SelectMainPage(TBuMainForm::kBackup);
}

void TTrayHost::ShowTrayInfo() {
  // One information window at a time: a further request brings the open one to the front.
  if (TShowInfoDialog* open = TShowInfoDialog::Current()) {
    open->raise();
    open->activateWindow();
    return;
  }
  TNoScheduleQuestions none;  // schedule texts need no questions
  TScheduleSlots slots(m_context.settings.AutoTasks, none);
  const int answer = ShowInfoDialog(ProgramTitleWithBuild(4), slots.GetSchedulesAsText(), QString(),
                                    TrayInfoAnchor(), true, true);
  // A window already visible is left alone, as ShowMainWindow would move it to the backup page.
  if (answer == mrYes && !m_form.isVisible()) ShowMainWindow();
}

void TTrayHost::ShowToolHistories() {
  const TGlobalSettings& s = m_context.settings;
  // The order is that of the tool numbers and of the tools page's sub-pages: 0 restore, 1 verify,
  // 2 clean-up.
  const TTaskList* lists[] = {&s.RestoreList, &s.VerifyList, &s.CleanupList};
  for (int tool = 0; tool < 3; ++tool) m_menu->SetToolHistory(tool, TaskNamesOf(*lists[tool]));
}

// Turns the menu tag into a task list and a name, asks what should follow, runs the tasks, then
// suspends or hibernates if told to. A tag without a task and a cancelled dialog both end it
// before anything runs.
void TTrayHost::StartBackups(int tag) {
  QString list, name;
  if (!TaskOfMenuTag(tag, m_context.settings.AutoTasks, list, name)) return;
  // The user says first whether the computer sleeps once the backups are done.
  const int answer = ShowStartImmDialog(QCursor::pos(), name);
  if (answer == mrCancel) return;
  bool ran = false;  // a run already under way refuses this one
  // The lambda refers to local variables, and ran is read right after the call, so RunGuarded has
  // to run it before returning or not at all. m_taskActive lets State report a run to clicks that
  // arrive meanwhile.
  m_form.RunGuarded([&] {
    ran = true;
    m_taskActive = true;
    m_context.actions.Runs().RunBackupTasks(list, TInteraction::iaDelay, m_context.cmd.BuThPr);
    m_taskActive = false;
  });
  m_menu->BuildTaskMenu(m_context.settings.AutoTasks);
  // With a refused run ran stays false and the computer stays awake, whatever was answered.
  // Otherwise mrYes means standby, mrNo hibernation, and any other answer leaves the power state
  // as it is.
  if (ran && answer == mrYes)
    SessionEnd().DoStandby();
  else if (ran && answer == mrNo)
    SessionEnd().DoHibernate();
}

void TTrayHost::Shutdown(TDownMode mode, bool withBackup) {
  if (withBackup) {
    if (SessionEnd().EndWithBackups(mode)) EndProgram();
    return;
  }
  if (mode == TDownMode::dmPowerOff) {
    SessionEnd().ShutdownWithoutBackup();
    return;
  }
  // The remaining modes are only recorded here, before the wait ends: a restart leaves DownTask
  // true and LogOffMode at dmRestart. DownTask also makes State report an active task from now on.
  SessionEnd().DownTask = true;
  SessionEnd().LogOffMode = mode;
  EndProgram();
}

void TTrayHost::ChooseIcon(int oldIcon) {
  m_menu->CheckIcon(oldIcon);
  m_context.settings.OldIcon = oldIcon;
  m_tray.SetNotifyIcon(TrayIconName(oldIcon));
  Show();
  // Saved at once, so the choice does not depend on how the program ends later.
  m_context.settings.SaveToIni();
}

void TTrayHost::ResetProgram() {
  m_form.ResetWindows(3);
  UpdateAutostart();
  ShowMainWindow();
  // The place the window is remembered at, on one monitor and on several, and its size.
  TFormPos& place = m_context.settings.FormPos;
  // SaveFormPos comes after ResetWindows so that it stores the default size, and before the next
  // line because it also writes the current position. All four coordinates then become 50,
  // wherever the window really stands.
  SaveFormPos(place, m_form);
  place.xprim = place.xmult = place.yprim = place.ymult = 50;
  m_context.settings.SaveToIni();
}

void TTrayHost::EndProgram() {
  m_context.settings.SaveToIni();
  m_duties.EndProgram();
}

// The entry depends on the settings of the moment: with both AutoActive and SysTray off it is
// removed, so call this after changing either.
void TTrayHost::UpdateAutostart() {
  UpdateAutostartShortcut(GetShellFolder(CSIDL_STARTUP), QCoreApplication::applicationFilePath(),
                          m_context.state.SettingsFolder, m_context.cmd.NoAutoMenu,
                          m_context.settings.AutoActive, m_context.settings.SysTray);
}

bool TTrayHost::WindowClosed() {
  // Done before the early return, so the entry is also right when the program does not stay.
  UpdateAutostart();
  // Both conditions are needed: without an icon in the bar, a program kept in the background would
  // offer no way back to its window.
  if (!m_context.settings.SysTray || !m_tray.InTaskBar()) return false;
  // The automatic slots may have been edited in the window just closed.
  m_menu->BuildTaskMenu(m_context.settings.AutoTasks);
  m_tray.ShowTrayMessage(ProgramTitleWithBuild(3),
                         Tr("will remain active to perform scheduled backups!"),
                         QStringLiteral("Korvane"));
  return true;
}
