#pragma once
// korvane's main window: the bar of page buttons on the left, the title with the menu
// and utilities buttons, the pages "Data backups", "Backup schedules", "Windows Task
// Scheduler" and "Tools", and the status bar. It holds the pages, routes the menus
// and keys to them, runs tasks through the start's runner, and takes the tasks that
// later starts hand over. Windows it does not own open through IMainWindowRoutes.
// Main thread.
#include <QMainWindow>
#include <memory>

#include "app/instance_channel.h"
#include "app/widgets/page_services.h"
#include "winsched/task_backend.h"

class QLabel;
class QPushButton;
class QMenu;
class QStackedWidget;
class QToolButton;
class TAppMenu;
class TAutoSchedulesPage;
class TBackupTaskPage;
class TLanguageList;
class TLogMenu;
struct TMainKeyCommand;
struct TMainKeyPlace;
class TPageRoutes;
class TSchedTasksPage;
class TSettingsTransfer;
class TToolsPage;
class TUpdateChecks;

class TBuMainForm final : public QMainWindow {
  Q_OBJECT
 public:
  enum TPage { kBackup = 0, kSchedules = 1, kScheduler = 2, kTools = 3 };

  // Both outlive the window.
  TBuMainForm(TMainWindowContext& context, IMainWindowRoutes& routes, QWidget* parent = nullptr);
  ~TBuMainForm() override;

  // What the start asks for once the window is shown: the first-start question, the
  // task of the command line, the backup page.
  void InitProgram();
  void SelectMainPage(TPage page);
  TPage CurrentPage() const;
  // The backup page with its current task selected; with no task listed, New (no
  // backup task file in the task folder) or Open.
  void ShowBackupPage();
  void ShowTools(int subPage);
  // The page of automatic schedules on slot; slot < 0 offers a new slot for the
  // current backup task.
  void ShowSchedules(int slot);
  // The page of scheduled tasks; with task files, the dialog for a new one first.
  void ShowTaskScheduler(const QString& tasks);
  // The page of scheduled tasks on the task at index (the first one when not listed);
  // without a scheduler an error message says why and the page shown stays: false.
  bool ShowTaskSchedulerPage(int index);
  // A new scheduled task for a restore, verify or clean-up task file; the page stays.
  void ScheduleToolTask(TToolKind kind, const QString& taskFile);
  // A task file handed over by a later start; kept for after the run while one runs.
  void ReceiveTask(const THandOver& message);
  // While ignored() says so (the backups of a refused end of the session are pending or
  // running), tasks handed over are dropped.
  void SetHandOversIgnored(std::function<bool()> ignored) {
    m_handOversIgnored = std::move(ignored);
  }
  // Opens a task file of any kind in its editor and shows its page.
  void OpenTaskFile(const QString& file);
  // Puts the window at its default position (bit 1) or size (bit 2), and the windows
  // it opens with it.
  void ResetWindows(int flags);
  bool RunActive() const { return m_runs > 0; }
  // Runs job, a run of the window's runner, unless one runs already (refused with a
  // beep); a task handed over meanwhile opens after it.
  void RunGuarded(const std::function<void()>& job);

  TToolsPage& ToolsPage() { return *m_tools; }
  TAutoSchedulesPage& AutoPage() { return *m_auto; }
  QMenu& UtilitiesMenu() { return *m_utilsMenu; }
  TLogMenu& LogMenu() { return *m_logMenu; }
  TUpdateChecks& Updates() { return *m_updates; }

 Q_SIGNALS:
  // The window was closed (not while a run held it open).
  void closed();
  // The program's language changed and the window shows it (its menus made anew).
  void languageChanged();

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Coming to the front brings an open progress window with it (see
  // app/main_window_activation.h).
  void changeEvent(QEvent* event) override;

 private:
  void BuildUi();
  QWidget* BuildLeftBar();
  QWidget* BuildTitle();
  void BuildMainMenu();
  void BuildUtilitiesMenu();
  void BuildLanguageMenu(QMenu& menu);
  void BuildHelpMenu(QMenu& menu);
  // The entries of the help menu that lead to the program's web site and its credits.
  void BuildWebMenu(QMenu& menu);
  void BuildKeys();
  void BuildLogPanelKeys();
  void AddKey(QKeyCombination combination, QWidget* owner, Qt::ShortcutContext context);
  TMainKeyPlace KeyPlace(bool logPanelFocused) const;
  void RunKeyCommand(const TMainKeyCommand& command);
  // F11: the hint of the focused control in a pop-up that closes itself.
  void ShowFocusHint();
  void ShowContextHelp();
  void ShowHelpOverview();
  void ShowStatusBar();
  // The printer of the windows at start: kept while the system has it, else the default;
  // none without printers, whose menu item is then off.
  void StartPrinter();
  // The task editor's window is open.
  static bool EditorShown();
  // The quit button and menu item say what closing does: move to the background or end.
  void UpdateCloseCaption(bool keepRunning);
  // The ways to scheduled tasks follow whether the scheduler can be reached.
  void ShowSchedulerAvailability(bool ready, HRESULT status);
  void SetTitle(const QString& title, int helpTopic);
  QString SelectedLog();
  void EditLogSettings();
  // The preferences on a page, then the window shows what they changed.
  void EditSettings(int page);
  // The list of utility programs, below the utilities button; after OK the menu shows it
  // and the settings file keeps it.
  void EditUtilities();
  void DeleteTaskFiles();
  // Deletes one chosen task file after its question and takes it off its list.
  void DeleteTaskFile(const QString& file);
  void StartSibling(int sibling);
  void SetLanguage(const QString& code);
  void FirstStart();

  TMainWindowContext& m_context;
  IMainWindowRoutes& m_routes;
  std::unique_ptr<TPageRoutes> m_pageRoutes;  // m_routes with the schedule pages of this window
  TPageServices m_services;
  std::unique_ptr<TLanguageList> m_languages;
  QStackedWidget* m_pages = nullptr;
  TBackupTaskPage* m_backup = nullptr;
  TToolsPage* m_tools = nullptr;
  TAutoSchedulesPage* m_auto = nullptr;
  TSchedTasksPage* m_sched = nullptr;
  QToolButton* m_pageButtons[4] = {};
  QPushButton* m_exitButton = nullptr;
  QAction* m_quitAction = nullptr;
  QAction* m_schedulerAction = nullptr;  // "Use systemd user timers"
  QLabel* m_title = nullptr;
  QToolButton* m_menuButton = nullptr;
  QToolButton* m_utilsButton = nullptr;
  QMenu* m_mainMenu = nullptr;
  QMenu* m_utilsMenu = nullptr;
  TAppMenu* m_appMenu = nullptr;  // the user's programs in m_utilsMenu
  TLogMenu* m_logMenu = nullptr;
  std::unique_ptr<TSettingsTransfer> m_transfer;
  std::unique_ptr<TUpdateChecks> m_updates;
  QAction* m_helpContext = nullptr;
  QAction* m_printerAction = nullptr;  // "Printer ..." of the preferences
  bool m_hasPrinters = false;
  int m_helpTopic = 0;
  int m_runs = 0;
  bool m_closeAfterRun = false;
  QString m_openTaskName;  // handed over while a run was active
  std::function<bool()> m_handOversIgnored;
  QSize m_defaultSize;
};
