/*
 * Builds sample windows for the gallery and registers them by name. RegisterAppGallery hands over
 * functions that make a window when called; they go through MainWindowSample, MenuSample,
 * TrayMenuSample and PrefsSample, or build a small dialog in place. Those four work on a
 * TSampleWorld, which keeps its task files and settings in a temporary folder. What a window needs
 * is hung below it as a QObject child or freed on its destroyed signal, so deleting the returned
 * widget ends the whole sample.
 */
#include "app/widgets/testing/app_gallery.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QTemporaryDir>
#include <memory>

#include "app/command_line.h"
#include "app/start_actions.h"
#include "app/system_actions.h"
#include "app/widgets/app_list_dialog.h"
#include "app/widgets/download_window.h"
#include "app/widgets/main_form.h"
#include "app/widgets/prefs_dialog.h"
#include "app/widgets/sched_tasks_page.h"
#include "app/widgets/select_date_dialog.h"
#include "app/widgets/testing/recorded_jobs.h"
#include "app/widgets/tools_page.h"
#include "app/widgets/tray_menu.h"
#include "app/widgets/update_dialog.h"
#include "foundation/date_format.h"
#include "foundation/program_texts.h"
#include "foundation/safe_format.h"
#include "foundation/translate.h"
#include "tests/support/widgets/gallery.h"
#include "ui/widgets/new_progress_bar.h"
#include "winsched/testing/memory_task_backend.h"
#include "winsched/win_task.h"
#include "winsched/win_task_scheduler.h"

namespace {

// What a sample window works on, owned by the window.
class TSampleWorld final : public QObject {
 public:
  // The members are built before this body runs, so state and settings are ready to be filled. The
  // folder is made first, because Write does not create missing folders.
  TSampleWorld() {
    const QString tasks = m_dir.path() + QStringLiteral("/tasks/");
    QDir().mkpath(tasks);
    Write(tasks + "Documents.buj",
          "[Global]\nNote=Letters and invoices,Weekly to the USB drive\nCompress=1\n"
          "Encrypt=1\nDestination=/media/anna/Backup\nLogFile=2\nSendMail=1\n"
          "LastBackup=2026-03-14 18:05\n[Dir000]\nDirectory=/home/anna/Documents\n");
    Write(tasks + "Pictures.buj",
          "[Global]\nDestination=/media/anna/Backup\nDestMode=4\nZipName=Pictures\n");
    Write(tasks + "Weekly restore.rsj",
          "[Restore]\nSource=/media/anna/Backup/Drv\nDestDir=/home/anna\n"
          "Mode=3\nTimeCount=7\nFilterMode=1\nFilter=*.odt\n");
    SetDefaultSettings(state.ProgramSettings, tasks);
    settings.DefTaskDir = tasks;
    settings.ProgramTemp = m_dir.path() + QStringLiteral("/tmp/");
    settings.LoadFromIni(m_dir.path() + QStringLiteral("/Korvane.ini"));
    // Set after LoadFromIni, so that nothing the load puts into these lists can replace the
    // samples. The flag is true for the "==>" entries, which stand above task files. No file is
    // written here for Letters from 2019.buj.
    settings.BackupList = {{QStringLiteral("==> Every day"), true},
                           {QStringLiteral("Documents.buj"), false},
                           {QStringLiteral("Pictures.buj"), false},
                           {QStringLiteral("==> Old tasks"), true},
                           {QStringLiteral("Letters from 2019.buj"), false}};
    settings.RestoreList = {{QStringLiteral("Weekly restore.rsj"), false}};
    settings.CurrentTask = tasks + QStringLiteral("Documents.buj");
  }

  static void Write(const QString& name, const QByteArray& text) {
    QFile f(name);
    if (f.open(QIODevice::WriteOnly)) f.write(text);
  }

  // Removes its folder when destroyed. Being the first member it goes last, after the members that
  // work on paths in it.
  QTemporaryDir m_dir;
  TProgramState state;
  // Members are built in the order they stand, and the initialisers from here on name earlier
  // members, so the order has to be kept.
  TGlobalSettings settings{state};
  TCommandLine cmd;
  TRecordedJobs jobs;  // the gallery only shows the window
  TQuietSystemActions system{stderr};
  TStartActions actions{cmd, state, settings, jobs, system};
  TMainWindowContext context{cmd, state, settings, jobs, system, actions, false, QString(), {}};
  TMessageRoutes routes{[](const QString&) {}};
};

// Three automatic slots: one timed, one whose last run failed, one switched off.
void SampleSlots(TGlobalSettings& settings) {
  static const struct {
    const char* name;
    TAutoStart kind;
    int error;
  } kSlots[] = {{"Documents", TAutoStart::asDailyAt, 0},
                {"Pictures", TAutoStart::asLogon, 4},
                {"Mail archive", TAutoStart::asNone, 0}};
  for (std::size_t i = 0; i < std::size(kSlots); ++i) {
    TAutoTask& slot = settings.AutoTasks[i];
    // Replaces the whole slot, so the fields below are set after it. The first path becomes
    // /home/anna/tasks/Documents.buj.
    slot = TAutoTask(QStringLiteral("/home/anna/tasks/%1.buj").arg(QLatin1String(kSlots[i].name)));
    slot.BuProcess = kSlots[i].kind;
    slot.WeekDay = 127;
    slot.NextTime = ToDateTime(QDate(2026, 3, 16), QTime(18, 0));
    slot.ErrStatus = kSlots[i].error;
  }
}

// The user's scheduled tasks in memory: one that ran, one whose last run failed, each
// on its task in the folder tasks and due again the next evening.
class TSampleScheduler final : public QObject {
 public:
  explicit TSampleScheduler(const QString& tasks) {
    static const struct {
      const char* name;
      // Kept as a signed int: 0x80070005 turns negative, which TTaskRowDelegate takes for a failed
      // run.
      int result;
    } kTasks[] = {{"Backup-Documents", 0}, {"Backup-Pictures", static_cast<int>(0x80070005u)}};
    for (const auto& t : kTasks) {
      // A new definition in each round, so that the second task does not add to the actions and
      // triggers of the first.
      TWinTask task(std::make_shared<TDefinitionData>());
      // As the schedule wizard made it for anna.
      task.SetDescription(Tr("This task was created by Korvane"));
      task.SetAuthor(QStringLiteral("anna"));
      task.SetUserId(QStringLiteral("anna"));
      task.SetDate(ToDateTime(QDate(2026, 2, 27), QTime(20, 14)));
      task.NewAction(TWinTaskActionType::taExec).SetPath(QStringLiteral("/usr/bin/korvane"));
      // Actions(0) is the action NewAction has just added. mid(7) drops the 7 characters of
      // "Backup-", so Backup-Documents names Documents.buj, a file TSampleWorld writes. The folder
      // has to end in "/", since the format puts nothing between it and the name.
      task.Actions(0).SetArguments(
          QStringLiteral("\"%1%2.buj\" -force").arg(tasks, QLatin1String(t.name).mid(7)));
      TWinTaskTrigger& daily = task.NewTrigger(TWinTaskTriggerType::ttDaily);
      daily.SetStartTime(ToDateTime(QDate(2026, 3, 1), QTime(19, 30)));
      daily.SetDaysInterval(1);
      const QString name = QLatin1String(t.name);
      m_backend.RegisterTask(QStringLiteral("\\"), name, task.XmlText(), TLogonType::ltToken, {},
                             {});
      // The last and next run go straight into the backend's entry, found by the folder and name
      // just registered.
      TTaskRuntime& runtime = m_backend.folders[QStringLiteral("\\")][name].runtime;
      runtime.lastRun = ToDateTime(QDate(2026, 3, 15), QTime(19, 30));
      runtime.lastResult = t.result;
      // As the service manager reports a daily timer that is active: its next start.
      runtime.nextRun = ToDateTime(QDate(2026, 3, 16), QTime(19, 30));
    }
    m_scheduler.Init();
  }
  TWinTaskScheduler* Scheduler() { return &m_scheduler; }

 private:
  TMemoryTaskBackend m_backend;
  // Built on m_backend and so declared after it: it is made later and destroyed earlier.
  TWinTaskScheduler m_scheduler{m_backend};
};

// The main window on page (the tools page on sub-page sub).
std::unique_ptr<QWidget> MainWindowSample(TBuMainForm::TPage page, int sub) {
  // Handed to the form by setParent below. Qt deletes children in the base destructor, so the
  // world is still there while TBuMainForm's own destructor runs.
  auto* world = new TSampleWorld;
  // Filled before the form is built, so that the form finds the slots from its start.
  if (page == TBuMainForm::kSchedules) SampleSlots(world->settings);
  auto form = std::make_unique<TBuMainForm>(world->context, world->routes);
  world->setParent(form.get());
  // The status line names anna, whose home the sample shows, not the gallery's account.
  for (QLabel* label : form->statusBar()->findChildren<QLabel*>())
    if (label->text() == UserNameLine()) label->setText(Tr("User name: ") + QStringLiteral("anna"));
  // The backup page shows the icon of the current task's scheduled task.
  if (page == TBuMainForm::kScheduler || page == TBuMainForm::kBackup) {
    // Built on DefTaskDir, the folder of the world's files, so the scheduled tasks point at
    // existing ones. As a child of the form it stays alive for the page that uses its scheduler.
    auto* scheduler = new TSampleScheduler(world->settings.DefTaskDir);
    scheduler->setParent(form.get());
    // The form must contain a TSchedTasksPage, as the result is used directly. The scheduler is
    // set before the page is selected below.
    form->findChild<TSchedTasksPage*>()->SetSchedulerForTests(scheduler->Scheduler());
  }
  if (page == TBuMainForm::kTools)
    form->ShowTools(sub);
  else
    form->SelectMainPage(page);
  return form;
}

// A menu of the main window, shown as its own window. The window stands on the backup
// page it opens with, whose title names the help entry of F1.
std::unique_ptr<QWidget> MenuSample(bool utilities, const char* submenu) {
  // The cast holds because MainWindowSample builds a TBuMainForm. After release nobody owns the
  // form until setParent below gives it to the sample.
  auto* form = static_cast<TBuMainForm*>(MainWindowSample(TBuMainForm::kBackup, 0).release());
  QMenu* menu =
      utilities ? &form->UtilitiesMenu() : form->findChild<QMenu*>(QStringLiteral("pmMain"));
  // The loop walks the list read at its start, so changing menu inside does not disturb it. A name
  // that matches nothing leaves the whole menu.
  if (submenu)
    for (QAction* action : menu->actions())
      if (action->menu() && action->menu()->objectName() == QLatin1String(submenu))
        menu = action->menu();
  auto sample = std::make_unique<QMenu>();
  // Adds the form's actions without owning them, so the form has to live as long as the sample.
  // Qt::Window below keeps the form a window of its own instead of a part inside the menu.
  sample->addActions(menu->actions());
  form->setParent(sample.get(), Qt::Window);
  return sample;
}

// The menu of the icon in the notification area, or one of its sub-menus, over three
// automatic slots.
std::unique_ptr<QWidget> TrayMenuSample(const char* submenu) {
  auto* world = new TSampleWorld;
  auto* form = new TBuMainForm(world->context, world->routes);
  world->setParent(form);
  static const char* const kSlots[] = {"Documents", "Pictures", "Mail archive"};
  for (std::size_t i = 0; i < std::size(kSlots); ++i)
    world->settings.AutoTasks[i] =
        TAutoTask(QStringLiteral("/home/anna/tasks/%1.buj").arg(QLatin1String(kSlots[i])));
  auto menu = std::make_unique<TTrayMenu>(TTrayCommands{}, &form->UtilitiesMenu());
  menu->BuildTaskMenu(world->settings.AutoTasks);
  menu->CheckIcon(1);
  form->setParent(menu.get(), Qt::Window);
  if (!submenu) return menu;
  auto sample = std::make_unique<QMenu>();
  // Here submenu is the object name of the action that opens the sub-menu, not of the menu itself
  // as in MenuSample. The action must exist and carry a menu, as both are used directly.
  sample->addActions(menu->findChild<QAction*>(QString::fromLatin1(submenu))->menu()->actions());
  // The shown actions come from the tray menu, so it stays alive below the sample, and with it the
  // form and the world.
  menu.release()->setParent(sample.get(), Qt::Window);
  return sample;
}

// The preferences on page, over the sample world's settings and two printers.
std::unique_ptr<QWidget> PrefsSample(int page) {
  auto* world = new TSampleWorld;
  auto* env = new TPrefsEnv;
  env->registry = TRegistryStandIn(world->m_dir.filePath(QStringLiteral("registry.ini")),
                                   world->m_dir.filePath(QStringLiteral("machine.ini")));
  env->settingsFile = world->settings.IniName;
  env->defTaskDir = world->settings.DefTaskDir;
  env->taskFolder = world->state.TaskFolder;
  env->programTemp = world->settings.ProgramTemp;
  env->printers = {QStringLiteral("Office laser"), QStringLiteral("Lab")};
  env->hybridSupported = true;
  env->eventSourceRegistered = true;
  auto dialog = std::make_unique<TPrefsDialog>(world->state.ProgramSettings, *env);
  world->setParent(dialog.get());
  // destroyed is sent by QObject's destructor, after TPrefsDialog's own has finished, so env
  // outlives what the dialog does with it.
  QObject::connect(dialog.get(), &QObject::destroyed, [env] { delete env; });
  dialog->Prepare(page);
  return dialog;
}

}  // namespace

void RegisterAppGallery(TGallery& gallery) {
  const QString app = QStringLiteral("app");
  gallery.add(app, QStringLiteral("main-backups"),
              [] { return MainWindowSample(TBuMainForm::kBackup, 0); });
  // The second argument picks the sub-page of the tools: 0 here, 2 for the clean-up entry below.
  gallery.add(app, QStringLiteral("main-tools-restore"),
              [] { return MainWindowSample(TBuMainForm::kTools, 0); });
  gallery.add(app, QStringLiteral("main-tools-cleanup"),
              [] { return MainWindowSample(TBuMainForm::kTools, 2); });
  gallery.add(app, QStringLiteral("main-schedules"),
              [] { return MainWindowSample(TBuMainForm::kSchedules, 0); });
  gallery.add(app, QStringLiteral("main-scheduler"),
              [] { return MainWindowSample(TBuMainForm::kScheduler, 0); });
  gallery.add(app, QStringLiteral("menu-main"), [] { return MenuSample(false, nullptr); });
  gallery.add(app, QStringLiteral("menu-actions"), [] { return MenuSample(false, "pmiActions"); });
  gallery.add(app, QStringLiteral("menu-logs"), [] { return MenuSample(false, "pmiLogs"); });
  gallery.add(app, QStringLiteral("menu-help"), [] { return MenuSample(false, "pmiHelp"); });
  gallery.add(app, QStringLiteral("menu-utilities"), [] { return MenuSample(true, nullptr); });
  gallery.add(app, QStringLiteral("menu-tray"), [] { return TrayMenuSample(nullptr); });
  gallery.add(app, QStringLiteral("menu-tray-start-backups"),
              [] { return TrayMenuSample("itStartBackup"); });
  gallery.add(app, QStringLiteral("menu-tray-shutdown"),
              [] { return TrayMenuSample("itShutdown"); });
  gallery.add(app, QStringLiteral("menu-tray-icon"),
              [] { return TrayMenuSample("itTaskbarIcon"); });
  // The position is the page number passed to PrefsSample: page 5 is registered as prefs-log. The
  // nine names and the bound 9 of the loop change together.
  static const char* const kPrefPages[] = {"view", "start",   "shutdown",    "copy", "seccopy",
                                           "log",  "printer", "directories", "other"};
  // page is captured by value, because the function can be called after the loop has ended.
  for (int page = 0; page < 9; ++page)
    gallery.add(app, QStringLiteral("prefs-") + QLatin1String(kPrefPages[page]),
                [page] { return PrefsSample(page); });
  gallery.add(app, QStringLiteral("update-offer"), [] {
    auto dialog = std::make_unique<TUpdateDialog>();
    dialog->Prepare(QStringLiteral("6.4.2"), true, true, 2);
    return dialog;
  });
  gallery.add(app, QStringLiteral("update-download"), [] {
    auto window = std::make_unique<TDownloadWindow>();
    window->Prepare(SafeFormat(Tr("Download Korvane Version %s"), QStringLiteral("6.4.2")),
                    QStringLiteral("https://www.korvane.org/korvane/download/kv-setup-642.run"),
                    QStringLiteral("/home/anna/Documents/Korvane/Setup/kv-setup-642.run"));
    // A download under way, so that the picture shows the bar's fill.
    window->findChild<TNewProgressBar*>(QStringLiteral("pbDownload"))->SetPosition(40);
    return window;
  });
  gallery.add(app, QStringLiteral("app-list"), [] {
    auto dialog = std::make_unique<TAppListDialog>();
    dialog->Prepare(
        Tr("Edit list of utility programs"), QStringLiteral("/usr/bin"),
        {{QStringLiteral("Disk usage"), QStringLiteral("/usr/local/bin/disk-usage")},
         {QStringLiteral("Check backup drive"), QStringLiteral("/home/anna/bin/check-drive.sh")},
         {QStringLiteral("Terminal"), QStringLiteral("/usr/bin/xterm")}});
    return dialog;
  });
  gallery.add(app, QStringLiteral("select-date"), [] {
    auto dialog = std::make_unique<TSelectDateDialog>(Tr("Delete Log files older than"));
    dialog->SetSelection({2, 4, 1, 46000});
    return dialog;
  });
  // Differs from select-date in the first value of the selection alone, 0 in place of 2, so that
  // the gallery has the dialog in both states.
  gallery.add(app, QStringLiteral("select-date-fixed"), [] {
    auto dialog = std::make_unique<TSelectDateDialog>(Tr("Delete Log files older than"));
    dialog->SetSelection({0, 4, 1, 46000});
    return dialog;
  });
}
