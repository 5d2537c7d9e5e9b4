/*
 * Builds the main window and sends what the user does with buttons, menus and keys to the page
 * concerned. Four pages lie in one stack whose positions are the TPage values, and SelectMainPage
 * is the usual way between them. Jobs of the pages pass through RunGuarded, one at a time; a close
 * request or a task file that arrives meanwhile is noted and dealt with when the run ends. BuildUi
 * makes the widgets, and makes them again after a change of language, while the window's own
 * shortcuts and the settings in m_context stay. After construction InitProgram chooses what is
 * shown first.
 */
#include "app/widgets/main_form.h"

#include <QAbstractItemView>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/app_log.h"
#include "app/close_caption.h"
#include "app/main_form_keys.h"
#include "app/maker_pages.h"
#include "app/scheduled_task_rules.h"
#include "app/sibling_programs.h"
#include "app/task_list_rules.h"
#include "app/tool_task_links.h"
#include "app/widgets/app_list_dialog.h"
#include "app/widgets/app_menu.h"
#include "app/widgets/auto_schedules_page.h"
#include "app/widgets/backup_task_page.h"
#include "app/widgets/log_menu.h"
#include "app/widgets/page_routes.h"
#include "app/widgets/sched_tasks_page.h"
#include "app/widgets/settings_transfer.h"
#include "app/widgets/tools_page.h"
#include "app/widgets/update_checks.h"
#include "app/widgets/window_activation.h"
#include "editor/widgets/backup_form.h"
#include "foundation/help_file.h"
#include "foundation/language_list.h"
#include "foundation/language_setup.h"
#include "foundation/lock_file.h"
#include "foundation/path_utils.h"
#include "foundation/program_environment.h"
#include "foundation/program_texts.h"
#include "foundation/safe_format.h"
#include "foundation/system_services.h"
#include "foundation/task_placeholders.h"
#include "foundation/translate.h"
#include "platform/desktop_launch.h"
#include "ui/tray_rules.h"
#include "ui/widgets/file_choice.h"
#include "ui/widgets/kv_dialog.h"
#include "ui/widgets/lamp.h"
#include "ui/widgets/msg_dialog.h"
#include "ui/widgets/screen_positions.h"
#include "ui/widgets/select_dialog.h"
#include "ui/widgets/show_text_dialog.h"
#include "ui/widgets/ui_language.h"
#include "ui/widgets/window_routines.h"
#include "ui/window_placement.h"
#include "winsched/win_task_scheduler.h"

namespace {

// The kind of a task file by its extension: 0 restore, 1 verify, 2 clean-up, -1 backup.
int ToolKindOf(const QString& file) {
  // The answer -1 stands for every other extension too: "notes.txt" gives -1 just like a backup
  // task. A caller that must tell the two apart, such as DeleteTaskFile, has to test for "buj"
  // itself. The numbers are the TToolKind values and also select the tool panel.
  const QString ext = GetExtNoDot(file).toLower();
  for (int kind = 0; kind < 3; ++kind)
    if (ext == ToolTaskExtension(static_cast<TToolKind>(kind))) return kind;
  return -1;
}

}  // namespace

// m_services refers to *m_pageRoutes, so the routes must be initialised first. The lambdas may be
// made before BuildUi because they read m_logMenu and the pages only when called; for the same
// reason they find the new widgets after a change of language.
TBuMainForm::TBuMainForm(TMainWindowContext& context, IMainWindowRoutes& routes, QWidget* parent)
    : QMainWindow(parent),
      m_context(context),
      m_routes(routes),
      m_pageRoutes(std::make_unique<TPageRoutes>(
          routes, [this](int slot) { ShowSchedules(slot); },
          [this](const QString& tasks) { ShowTaskScheduler(tasks); },
          [this](TToolKind kind, const QString& file) { ScheduleToolTask(kind, file); })),
      m_services{context, *m_pageRoutes,
                 [this](const std::function<void()>& job) { RunGuarded(job); },
                 [this](const QString& log) { m_logMenu->ShowLog(log); },
                 [this] { m_context.settings.SaveToIni(); }} {
  setObjectName(QStringLiteral("BuMainForm"));
  // Needed before BuildUi, whose language menu reads its entries from here.
  m_languages = std::make_unique<TLanguageList>(ProgramDir, QStringLiteral("Language.cfg"));
  BuildUi();
  BuildKeys();
  // The layouts set the least size; the default fits a screen of 1024 x 768.
  resize(960, 620);
  // Taken before the stored position is restored, so that "Set to default size" leads back to the
  // built-in size and not to the one last used.
  m_defaultSize = size();
  const TFormPos& stored = m_context.settings.FormPos;
  if (stored.w > 0 && stored.h > 0) RestoreFormPos(m_context.settings.FormPos, *this);
  SetMainWindow(this);
  m_context.onHandOver = [this](const THandOver& message) { ReceiveTask(message); };
}

TBuMainForm::~TBuMainForm() {
  // The callback holds this window's address, and the context may outlive the window; a task
  // handed over later must not reach it. The main window is unset only while it is still this one,
  // so that a successor stays registered.
  m_context.onHandOver = nullptr;
  if (MainWindow() == this) SetMainWindow(nullptr);
}

// Runs in the constructor and again from SetLanguage, so whatever is made here must replace its
// predecessor. The pages come before the menus: the log menu needs the backup page as its anchor,
// the main menu needs the log menu, and the keys of the log panel are attached to a child of the
// backup page.
void TBuMainForm::BuildUi() {
  setWindowTitle(GetCaptionWithTask(Tr("Control Panel"), QString()));
  auto* central = new QWidget(this);
  auto* layout = new QHBoxLayout(central);
  layout->addWidget(BuildLeftBar());
  auto* right = new QVBoxLayout;
  right->addWidget(BuildTitle());
  m_pages = new QStackedWidget(central);
  m_pages->setObjectName(QStringLiteral("pcMain"));
  m_backup = new TBackupTaskPage(m_services, m_pages);
  m_tools = new TToolsPage(m_services, m_pages);
  // The order of the addWidget calls fixes the page numbers: backup 0, schedules 1, scheduler 2,
  // tools 3. CurrentPage casts the stack's index to TPage, and the page buttons use the same
  // numbers, so a page added elsewhere in the order would light the wrong button.
  m_pages->addWidget(m_backup);
  m_auto = new TAutoSchedulesPage(m_services, m_pages);
  m_sched = new TSchedTasksPage(m_services, m_pages);
  m_pages->addWidget(m_auto);
  m_pages->addWidget(m_sched);
  const auto chooseBackup = [this](const QString& file) {
    m_backup->SetCurrentBackupTask(file);
    SelectMainPage(kBackup);
  };
  connect(m_auto, &TAutoSchedulesPage::backupTaskChosen, this, chooseBackup);
  // The backup page learns through this function which scheduled task runs its current task. The
  // same position comes back from SchedIndex and with scheduledTaskChosen, and leads the scheduler
  // page to that entry.
  m_backup->SetSchedIndexOf([this](const QString& task) { return m_sched->GetSchedIndex(task); });
  connect(m_backup, &TBackupTaskPage::scheduledTaskChosen, this,
          &TBuMainForm::ShowTaskSchedulerPage);
  connect(m_sched, &TSchedTasksPage::backupTaskEdited, this, chooseBackup);
  m_pages->addWidget(m_tools);
  connect(m_tools, &TToolsPage::titleChanged, this, &TBuMainForm::SetTitle);
  connect(m_tools, &TToolsPage::showLogRequested, this, [this] { m_logMenu->ShowSelectedLog(); });
  right->addWidget(m_pages, 1);
  layout->addLayout(right, 1);
  setCentralWidget(central);
  m_logMenu = new TLogMenu(
      m_context, [this] { return SelectedLog(); }, [this] { EditLogSettings(); }, m_backup,
      central);
  // Made anew with each build because it holds the backup page, which has just been replaced.
  m_transfer = std::make_unique<TSettingsTransfer>(m_context, m_backup);
  m_updates = std::make_unique<TUpdateChecks>(m_context);
  BuildMainMenu();
  BuildUtilitiesMenu();
  BuildLogPanelKeys();
  ShowStatusBar();
  connect(m_auto, &TAutoSchedulesPage::waitActiveChanged, this, &TBuMainForm::UpdateCloseCaption);
  UpdateCloseCaption(m_auto->KeepsRunning());
  // Connected after the menus exist and before the first call of Scheduler: the slot switches
  // m_schedulerAction, and a result reported earlier than the connection would be lost.
  connect(m_sched, &TSchedTasksPage::availabilityChanged, this,
          &TBuMainForm::ShowSchedulerAvailability);
  // The first try to connect the scheduler says what the window offers from the start.
  m_sched->Scheduler();
}

// The page button, the menu entry and the two pages that offer scheduling follow the same flag, so
// that none of them stays usable while the others are off. A further way to the scheduler belongs
// here too.
void TBuMainForm::ShowSchedulerAvailability(bool ready, HRESULT status) {
  const TSchedulerControls controls = SchedulerControls(ready, status);
  m_pageButtons[kScheduler]->setEnabled(controls.enabled);
  m_pageButtons[kScheduler]->setToolTip(controls.pageHint);
  m_schedulerAction->setEnabled(controls.enabled);
  m_backup->SetSchedulerAvailable(controls.enabled);
  m_tools->SetSchedulerAvailable(controls.enabled);
}

// The button and the menu entry both call close, so they have to carry the same meaning. The text
// changes with the schedules page, which reports whether waiting schedules keep the program
// running.
void TBuMainForm::UpdateCloseCaption(bool keepRunning) {
  const TCloseCaption caption = CloseCaptionOf(keepRunning);
  m_exitButton->setText(caption.button);
  m_exitButton->setToolTip(caption.hint);
  m_quitAction->setText(caption.menuItem);
}

QWidget* TBuMainForm::BuildLeftBar() {
  auto* bar = new QWidget(this);
  bar->setObjectName(QStringLiteral("paLeft"));
  auto* layout = new QVBoxLayout(bar);
  layout->setContentsMargins(0, 0, 0, 0);
  struct TButton {
    const char* text;
    const char* name;
    const char* hint;
  } const buttons[] = {{"&Backups", "sbBackup", "Manage backup tasks"},
                       {"Time s&chedules", "sbAuto", "Configure backup time schedules"},
                       {"Task Sc&heduler", "sbScheduler", "Use systemd user timers"},
                       {"&Tools", "sbTools", "Restore, verify and clean up"}};
  // The index is also the page number, so the rows of the table must stay in the order of TPage.
  // The buttons exclude each other: checking one releases the one pressed before, which is why the
  // rest of the code only ever calls setChecked(true).
  for (int page = 0; page < 4; ++page) {
    auto* button = new QToolButton(bar);
    button->setText(Tr(buttons[page].text));
    button->setObjectName(QString::fromLatin1(buttons[page].name));
    button->setToolTip(Tr(buttons[page].hint));
    button->setCheckable(true);
    button->setAutoExclusive(true);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    button->setMinimumHeight(button->fontMetrics().height() * 3);
    layout->addWidget(button);
    m_pageButtons[page] = button;
    connect(button, &QToolButton::clicked, this,
            [this, page] { SelectMainPage(static_cast<TPage>(page)); });
  }
  layout->addStretch(1);
  m_exitButton = new QPushButton(bar);
  m_exitButton->setObjectName(QStringLiteral("sbExit"));
  connect(m_exitButton, &QPushButton::clicked, this, &QWidget::close);
  layout->addWidget(m_exitButton);
  return bar;
}

QWidget* TBuMainForm::BuildTitle() {
  auto* panel = new QWidget(this);
  auto* layout = new QHBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  m_menuButton = new QToolButton(panel);
  m_menuButton->setObjectName(QStringLiteral("sbMenu"));
  m_menuButton->setText(Tr("&Menu"));
  m_menuButton->setPopupMode(QToolButton::InstantPopup);
  layout->addWidget(m_menuButton);
  m_title = new QLabel(panel);
  m_title->setObjectName(QStringLiteral("pnTitle"));
  QFont font = m_title->font();
  font.setBold(true);
  font.setPointSizeF(font.pointSizeF() * 1.3);
  m_title->setFont(font);
  layout->addWidget(m_title, 1);
  // The lamp is there for an administrator and lit while the program runs as root.
  auto* admin = new TLamp(panel);
  admin->setObjectName(QStringLiteral("lmpAdmin"));
  admin->setToolTip(Tr("Running with elevated administrator privileges"));
  admin->SetLightOn(IsElevated());
  admin->setVisible(IsAdmin());
  layout->addWidget(admin);
  m_utilsButton = new QToolButton(panel);
  m_utilsButton->setObjectName(QStringLiteral("sbUtils"));
  m_utilsButton->setText(Tr("Ut&ilities"));
  m_utilsButton->setPopupMode(QToolButton::InstantPopup);
  layout->addWidget(m_utilsButton);
  return panel;
}

void TBuMainForm::BuildMainMenu() {
  m_mainMenu = new QMenu(this);
  m_mainMenu->setObjectName(QStringLiteral("pmMain"));
  QMenu* actions = m_mainMenu->addMenu(Tr("&Actions"));
  actions->setObjectName(QStringLiteral("pmiActions"));
  actions->addAction(Tr("&Manage backup tasks"), this, [this] { SelectMainPage(kBackup); })
      ->setObjectName("pmiBackupTasks");
  actions
      ->addAction(Tr("Configure backup &time schedules"), this,
                  [this] { SelectMainPage(kSchedules); })
      ->setObjectName("pmiTimeSchedules");
  m_schedulerAction = actions->addAction(Tr("Use systemd &user timers"), this,
                                         [this] { SelectMainPage(kScheduler); });
  m_schedulerAction->setObjectName("pmiTaskScheduler");
  actions->addSeparator();
  actions->addAction(Tr("&Start selected backup tasks"), this, [this] { m_backup->StartTasks(); })
      ->setObjectName("pmiStartBackup");
  actions->addAction(Tr("&Edit selected backup task"), this, [this] { m_backup->EditTask(); })
      ->setObjectName("pmiEditBackup");
  actions->addAction(Tr("Create &new backup task"), this, [this] { m_backup->NewTask(); })
      ->setObjectName("pmiNewBackup");
  actions
      ->addAction(Tr("Create backup task for T&hunderbird ..."), this,
                  [this] { m_backup->NewMailProfileTask(); })
      ->setObjectName("pmiNewTbBackup");
  actions->addAction(Tr("Edit &log settings ..."), this, [this] { EditLogSettings(); })
      ->setObjectName("pmiLogSettings");
  actions->addSeparator();
  actions->addAction(Tr("&Restore files from backup"), this, [this] { ShowTools(0); })
      ->setObjectName("pmiRestore");
  actions->addAction(Tr("&Verify backed-up files"), this, [this] { ShowTools(1); })
      ->setObjectName("pmiVerify");
  actions->addAction(Tr("&Clean up backup directory"), this, [this] { ShowTools(2); })
      ->setObjectName("pmiClean");
  actions->addSeparator();
  // Added without a text; UpdateCloseCaption supplies it at the end of BuildUi and whenever the
  // waiting state changes.
  m_quitAction = actions->addAction(QString(), this, &QWidget::close);
  m_quitAction->setObjectName("pmiQuit");
  m_mainMenu->addAction(Tr("&Delete task files ..."), this, &TBuMainForm::DeleteTaskFiles)
      ->setObjectName("pmiDelete");
  QMenu* logs = m_mainMenu->addMenu(Tr("&Logs"));
  logs->setObjectName(QStringLiteral("pmiLogs"));
  m_logMenu->Fill(*logs);
  QMenu* view = m_mainMenu->addMenu(Tr("&View"));
  view->addAction(Tr("Set to default &position"), this, [this] { ResetWindows(1); })
      ->setObjectName("pmiDefPos");
  view->addAction(Tr("Set to default &size"), this, [this] { ResetWindows(2); })
      ->setObjectName("pmiDefSize");
  QMenu* transfer = m_mainMenu->addMenu(Tr("&Tasks and preferences"));
  transfer->addAction(Tr("&Export"), this, [this] { m_transfer->Export(); })
      ->setObjectName("pmiExportSettings");
  transfer->addAction(Tr("&Import"), this, [this] { m_transfer->Import(); })
      ->setObjectName("pmiImportSettings");
  QMenu* prefs = m_mainMenu->addMenu(Tr("&Preferences"));
  static const char* const kPrefPages[] = {
      "&View ...",         "Program &start ...",   "S&hutdown ...",
      "&Copy options ...", "S&ecurity copies ...", "&Log file ...",
      "&Printer ...",      "&Directories ...",     "&Other ..."};
  constexpr int kPrinterPage = 6;
  // The index goes to EditSettings as the page of the preferences dialog, so the order of
  // kPrefPages has to match the dialog's pages. Entry 0 is named pmiPrefs0, while entry 6 gets the
  // name pmiPrinter, by which it is found again below.
  for (int page = 0; page < 9; ++page)
    prefs->addAction(Tr(kPrefPages[page]), this, [this, page] { EditSettings(page); })
        ->setObjectName(page == kPrinterPage ? QStringLiteral("pmiPrinter")
                                             : QStringLiteral("pmiPrefs%1").arg(page));
  m_printerAction = prefs->findChild<QAction*>(QStringLiteral("pmiPrinter"));
  prefs->addSeparator();
  prefs->addAction(Tr("&Utility programs ..."), this, [this] { EditUtilities(); })
      ->setObjectName("pmiUtilities");
  QMenu* language = m_mainMenu->addMenu(Tr("Lan&guage"));
  language->setObjectName(QStringLiteral("pmiLanguage"));
  BuildLanguageMenu(*language);
  QMenu* help = m_mainMenu->addMenu(Tr("&Help"));
  help->setObjectName(QStringLiteral("pmiHelp"));
  BuildHelpMenu(*help);
  m_menuButton->setMenu(m_mainMenu);
}

void TBuMainForm::BuildUtilitiesMenu() {
  m_utilsMenu = new QMenu(this);
  m_utilsMenu->setObjectName(QStringLiteral("pmUtils"));
  m_utilsMenu->addSection(Tr("Utilities"));
  m_utilsMenu->addAction(Tr("Configure backup &schedules"), this, [this] { StartSibling(0); })
      ->setObjectName("pmiSched");
  QMenu* restore = m_utilsMenu->addMenu(Tr("External &Restore program"));
  restore->addAction(Tr("Restore &files"), this, [this] { StartSibling(1); })
      ->setObjectName("pmiRestoreSingleFiles");
  restore->addAction(Tr("Restore from &zip archive"), this, [this] { StartSibling(2); })
      ->setObjectName("pmiRestoreFromZip");
  m_utilsMenu->addAction(Tr("Real time backup &monitoring"), this, [this] { StartSibling(3); })
      ->setObjectName("pmiKvMon");
  // The user's own utility programs follow the fixed entries; each starts from its path
  // alone, without a shell.
  m_appMenu = new TAppMenu(*m_utilsMenu, [](const QString& path) {
    if (!QProcess::startDetached(path, {}))
      ErrorMsg(SafeFormat(Tr("Program \"%s\" not found!"), QFileInfo(path).fileName()));
  });
  // The same call follows in EditUtilities, so the user's programs appear both at the start and
  // after a change of the list.
  m_appMenu->UpdateMenu(m_context.settings.AppList);
  m_utilsButton->setMenu(m_utilsMenu);
}

void TBuMainForm::BuildLanguageMenu(QMenu& menu) {
  auto* group = new QActionGroup(&menu);
  for (int i = 0; i < m_languages->Count(); ++i) {
    // entry is a reference into the language list, whose names are loaded anew when the language
    // changes. The action therefore keeps its own copy of the code.
    const TLanguageList::TEntry& entry = m_languages->Entry(i);
    QAction* action =
        menu.addAction(entry.name, this, [this, code = entry.code] { SetLanguage(code); });
    action->setCheckable(true);
    action->setChecked(entry.code == CurrentLangCode);
    group->addAction(action);
  }
}

void TBuMainForm::BuildHelpMenu(QMenu& menu) {
  // The keys F1 and F2 are the window's (see BuildKeys); the menu only names them.
  m_helpContext = menu.addAction(QString(), this, [this] { ShowContextHelp(); });
  m_helpContext->setShortcut(QKeySequence(Qt::Key_F1));
  m_helpContext->setShortcutContext(Qt::WidgetShortcut);
  QAction* overview = menu.addAction(Tr("&Overview"), this, [this] { ShowHelpOverview(); });
  overview->setShortcut(QKeySequence(Qt::Key_F2));
  overview->setShortcutContext(Qt::WidgetShortcut);
  menu.addAction(Tr("&License"), this, [] {
    ShowHelp(QStringLiteral("kv-info.html#license"), [](const QString& t) { ErrorMsg(t); });
  });
  menu.addAction(Tr("&Changelog"), this, [this] {
    // The file name itself goes through Tr, so a translation can name a changelog in its own
    // language. That file may be absent, hence the test before the viewer opens.
    const QString file = ProgramDir + Tr("changelog-e.txt");
    if (!QFileInfo::exists(file)) {
      ErrorMsg(SafeFormat(Tr("File\r\n\"%s\"\r\nnot found!"), file));
      return;
    }
    TShowTextArgs args;
    args.Title = GetCaptionWithTask(Tr("Show log file"), QString());
    args.TextDatei = file;
    args.Line = 1;
    args.DlgType = TShowDlgType::stModal;
    args.PrtSettings = m_context.state.ProgramSettings.PrinterSettings;
    ShowTextFile(args);
  });
  menu.addSeparator();
  menu.addAction(Tr("Check for &update ..."), this, [this] { m_updates->CheckForUpdate(); })
      ->setObjectName("pmiCheckUpdate");
  menu.addAction(Tr("&Version"), this,
                 [] { InfoMsgAt(DefaultPos, VersionInfoText(), TDefaultMonitor::dmActiveForm); })
      ->setObjectName("pmiVersion");
  BuildWebMenu(menu);
}

void TBuMainForm::BuildWebMenu(QMenu& menu) {
  menu.addSeparator();
  menu.addAction(Tr("&References"), this, [] { InfoMsg(CreditsText()); })->setObjectName("pmiRefs");
  const struct {
    const char* text;
    const char* name;
    TMakerPage page;
  } pages[] = {{"&Home page", "pmiHomepage", TMakerPage::kHome},
               {"Do&wnload page", "pmiDownload", TMakerPage::kDownload},
               {"Do&nate", "pmiDonate", TMakerPage::kDonate}};
  // The table is local and gone when an entry is used, so each action captures its finished
  // address by value.
  for (const auto& page : pages)
    menu.addAction(
            Tr(page.text), this,
            [url = MakerPageUrl(page.page)] {
              if (!OpenWithDesktop(url))
                ErrorMsg(SafeFormat(Tr("Program \"%s\" not found!"), QStringLiteral("xdg-open")));
            })
        ->setObjectName(QString::fromLatin1(page.name));
}

// Called once by the constructor and not by BuildUi: these shortcuts belong to the window and
// survive a change of language. Built a second time, each key would have two shortcuts, and Qt
// would treat it as ambiguous instead of running the command.
void TBuMainForm::BuildKeys() {
  // Each key of the window's table gets a shortcut; what it does depends on the page
  // shown when it is pressed. Enter counts only on the log panel (BuildLogPanelKeys),
  // so that Enter keeps its meaning everywhere else. The keys with Alt are the
  // accelerators of buttons too: they are taken before the buttons see them, where
  // the table gives them a command (eventFilter).
  for (const TMainKey& key : MainFormKeys())
    if (!key.onLogPanel && !key.key.keyboardModifiers().testFlag(Qt::AltModifier))
      AddKey(key.key, this, Qt::WindowShortcut);
  qApp->installEventFilter(this);
}

bool TBuMainForm::eventFilter(QObject* watched, QEvent* event) {
  const bool override = event->type() == QEvent::ShortcutOverride;
  if (!override && event->type() != QEvent::KeyPress) return false;
  const auto* widget = qobject_cast<QWidget*>(watched);
  const auto* key = static_cast<QKeyEvent*>(event);
  // The filter sits on the application and sees the keys of every window. Dialogs keep their own
  // Alt keys because their widgets have another window. Objects that aren't widgets, such as the
  // native window the same key passes through, are skipped as well, so a key isn't handled twice.
  if (!widget || widget->window() != this || !key->modifiers().testFlag(Qt::AltModifier))
    return false;
  const TMainKeyCommand command = MainFormKeyCommand(key->keyCombination(), KeyPlace(false));
  if (command.action == TMainKeyAction::None) return false;
  // Taking the override keeps the key from the accelerators; the key press that
  // follows carries the command out.
  event->accept();
  // Qt sends the override first and the key press after it. The command runs on the second only;
  // without this test one press of a key would carry it out twice.
  if (!override) RunKeyCommand(command);
  return true;
}

// Collects afresh at each key press what the key's meaning depends on. The tools' sub-page is
// filled in on the other pages too, so it counts only together with the page.
TMainKeyPlace TBuMainForm::KeyPlace(bool logPanelFocused) const {
  TMainKeyPlace place;
  place.page = CurrentPage();
  place.toolPage = m_tools->SubPage();
  place.logPanelFocused = logPanelFocused;
  return place;
}

// Part of BuildUi, unlike BuildKeys, because the panel is a child of the backup page: its
// shortcuts go with the old page and must be set on the new one.
void TBuMainForm::BuildLogPanelKeys() {
  QWidget* logPanel = m_backup->findChild<QWidget*>(QStringLiteral("paTaskLog"));
  for (const TMainKey& key : MainFormKeys())
    if (key.onLogPanel) AddKey(key.key, logPanel, Qt::WidgetShortcut);
}

void TBuMainForm::AddKey(QKeyCombination combination, QWidget* owner, Qt::ShortcutContext context) {
  auto* shortcut = new QShortcut(QKeySequence(combination), owner, nullptr, nullptr, context);
  // The command is looked up when the key is pressed, not here, because one key can mean different
  // things on different pages. An owner other than the window is the log panel, and its shortcut
  // fires only while the panel has the focus, so the comparison also tells the focus.
  connect(shortcut, &QShortcut::activated, this, [this, combination, owner] {
    RunKeyCommand(MainFormKeyCommand(combination, KeyPlace(owner != this)));
  });
}

void TBuMainForm::RunKeyCommand(const TMainKeyCommand& command) {
  using A = TMainKeyAction;
  switch (command.action) {
    case A::None:
      break;
    case A::ShowSchedule:
      ShowSchedules(command.arg);
      break;
    case A::MoveUp:
    case A::MoveDown: {
      // Any page but the backup page is taken for the tools, here and at EditTask. The key table
      // must therefore give these commands on those two pages only; elsewhere they would act on a
      // tool panel that isn't shown.
      const bool up = command.action == A::MoveUp;
      if (CurrentPage() == kBackup)
        m_backup->Move(up);
      else
        m_tools->Shown().Move(up);
      break;
    }
    case A::StartBackups:
      m_backup->StartTasks();
      break;
    case A::StartTool:
      m_tools->Panel(command.arg).StartTask();
      break;
    case A::ShowTaskLog:
      m_backup->ShowTaskLog();
      break;
    case A::RefreshScheduler:
      // Passes the present selection along, so that refreshing the list does not lose the user's
      // place.
      m_sched->RefreshTaskList(m_sched->SelectedIndex(), 0);
      break;
    case A::MainMenu:
      m_menuButton->showMenu();
      break;
    case A::ShowHint:
      ShowFocusHint();
      break;
    case A::HelpOverview:
      ShowHelpOverview();
      break;
    case A::ContextHelp:
      ShowContextHelp();
      break;
    case A::EditLogSettings:
      EditLogSettings();
      break;
    case A::Close:
      close();
      break;
    case A::SchedulesPage:
      SelectMainPage(kSchedules);
      break;
    case A::BackupPage:
      SelectMainPage(kBackup);
      break;
    case A::ToolsPage:
      ShowTools(command.arg);
      break;
    case A::EditTask:
      if (CurrentPage() == kBackup)
        m_backup->EditTask();
      else
        m_tools->Shown().EditTask();
      break;
    case A::SchedulerPage:
      SelectMainPage(kScheduler);
      if (auto* create = m_sched->findChild<QWidget*>(QStringLiteral("btnCreateSched")))
        create->setFocus();
      break;
  }
}

void TBuMainForm::ShowFocusHint() {
  QWidget* focused = QApplication::focusWidget();
  // The focus may be in a dialog or nowhere; a hint is given only for this window's own controls.
  if (!focused || focused->window() != this) return;
  TFocusHint focus;
  focus.hint = focused->toolTip();
  // Several sources are collected and FocusHintText picks among them. The placeholder is filled in
  // for line edits only and the selected entry for lists only; an empty result shows no message.
  focus.windowHint = toolTip();
  if (const auto* edit = qobject_cast<const QLineEdit*>(focused))
    focus.placeholder = edit->placeholderText();
  if (const auto* list = qobject_cast<const QAbstractItemView*>(focused)) {
    focus.isList = true;
    focus.selectedEntry = list->currentIndex().data().toString();
  }
  const QString text = FocusHintText(focus);
  if (!text.isEmpty()) MsgDialog(text, TMsgDialogType::mdtCustom);
}

void TBuMainForm::ShowContextHelp() {
  static const char* const kTopics[] = {"kv-panel.html",        "kv-auto.html",
                                        "kv-sched.html",        "kv-panel.html#rest",
                                        "kv-panel.html#verify", "kv-panel.html#cleanup"};
  // The topic is the number last given to SetTitle: 0 backups, 1 schedules, 2 scheduler, and 3 to
  // 5 for the sections on restoring, verifying and cleaning up. A number outside the table, say 6,
  // opens the first topic instead of reading past the end.
  ShowHelp(QString::fromLatin1(kTopics[m_helpTopic >= 0 && m_helpTopic < 6 ? m_helpTopic : 0]),
           [](const QString& text) { ErrorMsg(text); });
}

void TBuMainForm::ShowHelpOverview() {
  ShowHelp(QString(), [](const QString& text) { ErrorMsg(text); });
}

void TBuMainForm::ShowStatusBar() {
  QStatusBar* bar = statusBar();
  // The bar is filled again after each change of the preferences, so the old labels have to go
  // first or they would pile up. Only direct children are deleted, which spares labels inside
  // other widgets of the bar.
  for (QWidget* w : bar->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) delete w;
  const QString printer = m_context.state.ProgramSettings.PrinterSettings.PrinterName;
  for (const QString& text : {ProgramTitleWithBuild(3), UserNameLine(),
                              printer.isEmpty() ? Tr("No printer available")
                                                : Tr("Printer") + QStringLiteral(": ") + printer})
    bar->addWidget(new QLabel(text, bar));
  if (m_printerAction) m_printerAction->setEnabled(m_hasPrinters);
}

void TBuMainForm::StartPrinter() {
  TPrinterList printers;
  // A printer list supplied by the context takes the place of the system's.
  if (m_context.printers) {
    printers = m_context.printers();
  } else {
    printers.names = QPrinterInfo::availablePrinterNames();
    printers.defaultName = QPrinterInfo::defaultPrinterName();
  }
  TPrinterSettings& settings = m_context.state.ProgramSettings.PrinterSettings;
  const TPrinterStart start = PrinterAtStart(printers, settings.PrinterName);
  // Stored before ShowStatusBar, which reads the name from the settings, and m_hasPrinters before
  // it as well, since it switches the printer entry of the menu. Page 6 of the preferences, opened
  // last when a choice is needed, is the printer page.
  settings.PrinterName = start.name;
  m_hasPrinters = !printers.names.isEmpty();
  ShowStatusBar();
  if (start.choose) EditSettings(6);
}

// Sets the heading, the topic for F1 and the text of the help entry together, so that they can't
// drift apart. It uses m_helpContext and so must not run before the help menu is built.
void TBuMainForm::SetTitle(const QString& title, int helpTopic) {
  m_title->setText(title);
  m_helpTopic = helpTopic;
  m_helpContext->setText(title);
}

TBuMainForm::TPage TBuMainForm::CurrentPage() const {
  return static_cast<TPage>(m_pages->currentIndex());
}

void TBuMainForm::SelectMainPage(TPage page) {
  // The page of scheduled tasks opens on the one that runs the current backup task.
  if (page == kScheduler) {
    ShowTaskSchedulerPage(m_backup->SchedIndex());
    return;
  }
  // ShowBackupPage and ShowTools set the page and its button once more, because they are also
  // called directly.
  m_pages->setCurrentIndex(page);
  m_pageButtons[page]->setChecked(true);
  switch (page) {
    case kBackup:
      ShowBackupPage();
      break;
    case kSchedules:
      SetTitle(Tr("Backup schedules") + QStringLiteral(" (") + Tr("Automatic backups") + u')', 1);
      m_auto->ShowTaskAutoBackups(m_context.settings.CurrentTask);
      break;
    // Left by the return above; the case only completes the switch.
    case kScheduler:
      break;
    case kTools:
      ShowTools(-1);
      break;
  }
}

void TBuMainForm::ShowBackupPage() {
  m_pages->setCurrentIndex(kBackup);
  m_pageButtons[kBackup]->setChecked(true);
  SetTitle(Tr("Data backups"), 0);
  if (m_backup->SelectCurrentTask()) return;
  // Nothing listed: a new task when the task folder holds none, else the choice of one.
  if (!isVisible()) return;
  if (QDir(m_context.state.TaskFolder).entryList({QStringLiteral("*.buj")}, QDir::Files).isEmpty())
    m_backup->NewTask();
  else
    m_backup->OpenTasks();
}

void TBuMainForm::ShowTools(int subPage) {
  m_pages->setCurrentIndex(kTools);
  m_pageButtons[kTools]->setChecked(true);
  m_tools->ShowTools(subPage);
}

void TBuMainForm::ShowSchedules(int slot) {
  SelectMainPage(kSchedules);
  const QString current = m_context.settings.CurrentTask;
  // A slot of 0 or more shows that schedule: 2 leads to ShowAutoBackups(2). A negative slot asks
  // for a new schedule for the current task, and without a current task it just leaves the page
  // open.
  if (slot < 0 && !current.isEmpty())
    m_auto->AddSchedule(current, false);
  else if (slot >= 0)
    m_auto->ShowAutoBackups(slot);
}

void TBuMainForm::ShowTaskScheduler(const QString& tasks) {
  // On failure the user has already seen the message, so nothing more is said here. With an empty
  // tasks the page is shown and no scheduled task is created.
  if (!ShowTaskSchedulerPage(m_backup->SchedIndex())) return;
  if (!tasks.isEmpty()) m_sched->NewScheduledTask(tasks);
}

bool TBuMainForm::ShowTaskSchedulerPage(int index) {
  // Tested before the stack is touched, so that a failed connection leaves the old page in place.
  // The index is the entry to select, -1 when no scheduled task runs the current backup task.
  if (!m_sched->Scheduler()) {
    // The page button pressed goes up again: the page shown stays.
    m_pageButtons[CurrentPage()]->setChecked(true);
    ErrorMsg(TaskSchedulerErrorText(m_sched->SchedulerStatus()));
    return false;
  }
  m_pages->setCurrentIndex(kScheduler);
  m_pageButtons[kScheduler]->setChecked(true);
  SetTitle(Tr("Scheduled tasks (systemd user timers)"), 2);
  m_sched->RefreshTaskList(index, 0);
  return true;
}

void TBuMainForm::ScheduleToolTask(TToolKind kind, const QString& taskFile) {
  m_sched->NewToolScheduledTask(ToolScheduleAction(kind), taskFile);
}

void TBuMainForm::RunGuarded(const std::function<void()>& job) {
  // One run at a time: the runner's task and counters belong to the run in progress,
  // which lets the window's events through while it copies or asks. A second start from
  // a button, a key or the tray meanwhile would take them from under it.
  if (RunActive()) {
    QApplication::beep();
    return;
  }
  ++m_runs;
  job();
  // Reached only when the job returns normally, so a job must not throw: the count would stay up
  // and further starts would be refused.
  --m_runs;
  if (m_runs > 0) return;
  // Closing comes before a task handed over during the run: the return leaves that task unopened.
  // The count is back at 0 here, so closeEvent lets the window go without asking again.
  if (m_closeAfterRun) {
    qCInfo(lcApp, "The run is over: the main window closes, as asked during the run.");
    close();
    return;
  }
  // A task handed over during the run opens now.
  if (!m_openTaskName.isEmpty()) {
    // The name is cleared before the task opens. The editor lets events through, and a name still
    // stored could be opened a second time at the end of another run.
    const QString name = std::exchange(m_openTaskName, QString());
    OpenTaskFile(name);
  }
}

void TBuMainForm::ReceiveTask(const THandOver& message) {
  // A bare request to show the window comes before the other tests, so it works during a run and
  // beside an open editor.
  if (message.kind == THandOver::TKind::kShow) {
    showNormal();
    raise();
    activateWindow();
    return;
  }
  // The backups of a refused end of the session come first; a task handed over then is
  // not wanted any more when the session ends.
  if (m_handOversIgnored && m_handOversIgnored()) return;
  if (RunActive()) {
    // There is room for one name: of two tasks handed over during a run, the later one opens
    // afterwards.
    m_openTaskName = message.taskFile;
    return;
  }
  // One editor at a time: a second one over the first would edit beside its changes.
  if (EditorShown()) {
    ErrorMsg(Tr("The editor window is already opened for another task!"));
    return;
  }
  showNormal();
  raise();
  activateWindow();
  m_openTaskName.clear();
  // Mode 1 only makes the task current on the backup page; with any other mode it opens in its
  // editor.
  if (message.mode == 1) {
    m_backup->SetCurrentBackupTask(message.taskFile);
    SelectMainPage(kBackup);
    return;
  }
  OpenTaskFile(message.taskFile);
}

bool TBuMainForm::EditorShown() {
  // A closed editor can remain among the top-level widgets until it is deleted, so visibility is
  // tested as well as the type.
  for (const QWidget* window : QApplication::topLevelWidgets())
    if (window->isVisible() && qobject_cast<const TBackupForm*>(window)) return true;
  return false;
}

void TBuMainForm::OpenTaskFile(const QString& file) {
  const int kind = ToolKindOf(file);
  if (kind < 0) {
    const QString name = m_routes.EditBackupTask(file, 0);
    // An empty name from the editor leaves the current task as it was. The name can differ from
    // file, so the returned one is made current.
    if (!name.isEmpty()) m_backup->SetCurrentBackupTask(name);
    SelectMainPage(kBackup);
    return;
  }
  if (!QFileInfo(file).isFile()) {
    ErrorMsg(SafeFormat(Tr("File\r\n\"%s\"\r\nnot found!"), file));
    SelectMainPage(kBackup);
    return;
  }
  TToolTaskPanel& panel = m_tools->Panel(kind);
  // Current() gives access to the panel's own value, so this assignment selects the task. It comes
  // before the editor, so that the file stays selected when the editor returns no name; a name
  // that is returned replaces it, and the list entry below is made from the final one.
  panel.Current() = file;
  const QString name = m_routes.EditToolTask(static_cast<TToolKind>(kind), file);
  if (!name.isEmpty()) panel.Current() = name;
  AddTaskToList(panel.Kind() == TToolKind::kRestore  ? m_context.settings.RestoreList
                : panel.Kind() == TToolKind::kVerify ? m_context.settings.VerifyList
                                                     : m_context.settings.CleanupList,
                TaskListName(panel.Current(), m_context.state.TaskFolder), 0);
  m_context.settings.SaveToIni();
  ShowTools(kind);
}

void TBuMainForm::ResetWindows(int flags) {
  // flags is a set of bits: 1 resets the position, 2 the size, 3 both. The value is passed on
  // unchanged, so that the other windows reset the same parts.
  if (flags & 1) move(50, 50);
  if (flags & 2) resize(m_defaultSize);
  m_routes.ResetWindows(flags);
}

void TBuMainForm::closeEvent(QCloseEvent* event) {
  if (RunActive()) {
    event->ignore();
    // The window stays for now and only the answer is kept, which RunGuarded reads at the end of
    // the run. Each further attempt to close asks again and replaces it, so an earlier yes can be
    // taken back.
    m_closeAfterRun =
        ConfirmMsg(Tr("A task is running.\r\nClose the program when it has finished?"));
    qCInfo(lcApp, m_closeAfterRun ? "Closing during a run: the window closes after the run."
                                  : "Closing during a run: the window stays.");
    return;
  }
  // The position goes into the settings first; saved the other way round, the file would keep the
  // position of the previous session.
  SaveFormPos(m_context.settings.FormPos, *this);
  m_context.settings.SaveToIni();
  event->accept();
  Q_EMIT closed();
}

void TBuMainForm::InitProgram() {
  // Comes before the printer is chosen, because an import or a visit to the preferences may
  // already have changed the stored printer name.
  if (m_context.firstStart) FirstStart();
  StartPrinter();
  const QString task = m_context.taskParam;
  // A tool task opens in its dialog, and so does a backup task the start dialog chose
  // to edit.
  if (!task.isEmpty() && (ToolKindOf(task) >= 0 || m_context.editTask)) {
    OpenTaskFile(task);
    return;
  }
  // An ordinary backup task from the command line is only made current, and SelectMainPage then
  // shows it selected.
  if (!task.isEmpty()) m_backup->SetCurrentBackupTask(task);
  SelectMainPage(kBackup);
}

// The first start offers the preferences afterwards: its box starts ticked, the focus on
// "Default".
constexpr int kFirstStartPreSelection = 256;

void TBuMainForm::FirstStart() {
  const int answer = ShowSelectDialog(
      GetCaptionWithTask(QString(), QString()),
      Tr("The program was started for the first time on your computer.\r\nDo you want to use the "
         "default program "
         "preferences\r\nor import formerly exported program preferences and task files?"),
      TMsgDlgType::mtConfirmation, false, {Tr("Default"), Tr("Import")},
      Tr("Customize the program preferences"), 0, kFirstStartPreSelection, QString());
  if (answer < 0) return;
  // The low byte is the button, and 256 is added when the box is ticked. So 0 is "Default" alone,
  // 256 "Default" with the box, and 257 "Import" with it: 257 & 0xff is 1, which imports, and 257
  // >= 256 then opens the preferences. A negative answer leaves everything as it is.
  if ((answer & 0xff) == 1) m_transfer->ImportFromArchive(true);
  if (answer >= 256) EditSettings(3);
}

QString TBuMainForm::SelectedLog() {
  // The page shown decides whose log is meant: on the tools page the task of the visible panel, on
  // the other three the current backup task. An empty result says that no backup task is selected.
  if (CurrentPage() == kTools) {
    TToolTaskPanel& panel = m_tools->Shown();
    return GetTaskLogNameOfSection(ToolTaskSection(panel.Kind()), panel.Current());
  }
  const QString current = m_context.settings.CurrentTask;
  return current.isEmpty() ? QString() : GetTaskLogName(current);
}

void TBuMainForm::EditSettings(int page) {
  m_routes.EditPreferences(page);
  // The printer and the comment colours may have changed.
  ShowStatusBar();
  m_backup->update();
}

void TBuMainForm::EditUtilities() {
  if (!ShowAppListDialog(BottomRightPos(*m_utilsButton), Tr("Edit list of utility programs"),
                         GetProgramFilesFolder(), m_context.settings.AppList, this))
    return;
  // The menu and the file are both brought up to date from AppList, and only after a confirmed
  // dialog.
  m_appMenu->UpdateMenu(m_context.settings.AppList);
  m_context.settings.SaveToIni();
}

void TBuMainForm::EditLogSettings() { m_backup->EditLogSettings(); }

void TBuMainForm::DeleteTaskFiles() {
  // The lock file is asked instead of RunActive because a backup can also run in another process
  // that uses the same settings folder.
  if (LockFileExists(m_context.state.SettingsFolder)) {
    ErrorMsg(Tr("A backup is currently running.\r\nDeleting a task is not possible!"));
    return;
  }
  TFileChoice choice;
  choice.title = Tr("Delete selected tasks");
  const QString current = m_context.settings.CurrentTask;
  choice.folder = StartFolderOf(current, m_context.state.TaskFolder);
  choice.filter = SafeFormat(Tr("Backup tasks|*.%s"), QStringLiteral("buj")) + u'|' +
                  SafeFormat(Tr("Restore tasks|*.%s"), QStringLiteral("rsj")) + u'|' +
                  SafeFormat(Tr("Cleanup tasks|*.%s"), QStringLiteral("cuj")) + u'|' +
                  SafeFormat(Tr("Verify tasks|*.%s"), QStringLiteral("vfj")) + Tr("|all|*.*");
  // Translates the tools' sub-page into a position in the filter above, where clean-up stands
  // before verify: sub-page 1, verify, gives 3, and sub-page 2, clean-up, gives 2. Position 0 is
  // the backup tasks. A filter inserted above shifts these numbers.
  static const int kFilterOfSubPage[] = {1, 3, 2};
  choice.filterIndex = CurrentPage() == kTools ? kFilterOfSubPage[m_tools->SubPage()] : 0;
  choice.multiple = true;
  QStringList files = ChooseFiles(choice);
  const QStringList scheduled = ScheduledBackupTasks(files, m_context.settings.AutoTasks);
  // Tasks with a time schedule are taken out and the rest goes on: of three files chosen with one
  // scheduled, the message names that one and the other two are still put to the user.
  for (const QString& file : scheduled) files.removeAll(file);
  if (!scheduled.isEmpty())
    ErrorMsg(Tr("The following selected backup tasks have associated time schedules\r\nand cannot "
                "be deleted:\r\n") +
             scheduled.join(QStringLiteral("\r\n")));
  for (const QString& file : files) DeleteTaskFile(file);
  m_context.settings.SaveToIni();
  // Selecting the page shown once more makes it read its lists again, so that deleted tasks
  // disappear from it.
  SelectMainPage(CurrentPage());
}

void TBuMainForm::DeleteTaskFile(const QString& file) {
  static const char* const kKinds[] = {"Restore task", "Verify task", "Cleanup task"};
  const int kind = ToolKindOf(file);
  // Needed beside kind, which is -1 for a backup task and for a foreign file alike. The "all"
  // filter lets foreign files through; they can be deleted but belong to no list.
  const bool backup = GetExtNoDot(file).compare(QStringLiteral("buj"), Qt::CaseInsensitive) == 0;
  const QString kindText = kind >= 0 ? Tr(kKinds[kind]) : backup ? Tr("Backup task") : Tr("File");
  const QString currentOfKind = kind >= 0 ? m_tools->Panel(kind).Current()
                                : backup  ? m_context.settings.CurrentTask
                                          : QString();
  const bool isCurrent = currentOfKind.compare(file, Qt::CaseInsensitive) == 0;
  if (!ConfirmMsg(SafeFormat(
          isCurrent ? Tr("Delete currently opened %s:\r\n\"%s\"?") : Tr("Delete %s\r\n\"%s\"?"),
          kindText, file)))
    return;
  QFile f(file);
  // The file goes first and its list entry after it, so a file that can't be removed stays listed.
  if (!f.remove()) {
    ErrorMsg(f.errorString());
    return;
  }
  TTaskList* list = kind == 0   ? &m_context.settings.RestoreList
                    : kind == 1 ? &m_context.settings.VerifyList
                    : kind == 2 ? &m_context.settings.CleanupList
                    : backup    ? &m_context.settings.BackupList
                                : nullptr;
  if (!list) return;
  // A file that was never listed gives a negative row, and the list is left alone.
  const int row = RowOfTask(*list, file, m_context.state.TaskFolder);
  if (row >= 0) RemoveTaskEntries(*list, {row});
}

void TBuMainForm::StartSibling(int sibling) {
  const TBackupTaskInfo& info = m_backup->Info();
  QString folder;
  // Only sibling 2, restoring from a zip archive, needs the archive's name. RestoreZipOfTask also
  // fills folder, so it has to finish before SiblingStart reads folder below; the other programs
  // get the task's destination.
  const QString zip = sibling == 2 ? RestoreZipOfTask(info.path, folder) : QString();
  const TSiblingStart start = SiblingStart(static_cast<TSibling>(sibling), ProgramDir,
                                           sibling == 2 ? folder : info.destination, info.ftp, zip);
  // A missing program and one that fails to start end in the same message. A detached program
  // keeps running when this one closes.
  if (!QFileInfo(start.program).isExecutable() ||
      !QProcess::startDetached(start.program, start.args))
    ErrorMsg(SafeFormat(Tr("Program \"%s\" not found!"), QFileInfo(start.program).fileName()));
}

void TBuMainForm::SetLanguage(const QString& code) {
  if (code == CurrentLangCode) return;
  // Read before the rebuild, because the new pages start on the first one and know nothing of the
  // old sub-page.
  const TPage page = CurrentPage();
  const int sub = m_tools->SubPage();
  // Has to precede BuildUi: texts are translated while the widgets are built, so a later change
  // would leave them in the old language.
  ChangeLanguage(code);
  FollowProgramLanguage();
  m_languages->LoadLanguageNames(code);
  // The window is built anew in the new language, on the page it showed; the old
  // central widget goes with its pages and the log menu.
  delete m_mainMenu;
  delete m_utilsMenu;
  BuildUi();
  if (page == kTools)
    ShowTools(sub);
  else
    SelectMainPage(page);
  m_routes.UpdateLanguage();
  Q_EMIT languageChanged();
}

void TBuMainForm::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  // The event comes when the window loses the focus as well; only on gaining it is the progress
  // window brought along.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) BringProgressAlong(*this);
}
