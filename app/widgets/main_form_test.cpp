// korvane's main window driven as a user would, over a table of task files in a
// folder of the test's own: the page buttons reach the runner and the windows the
// routes lead to, list changes are saved and read back, logs are shown and deleted
// by age, settings and tasks go out to an archive and back into an empty home, and
// tasks handed over by later starts land where they belong.
#include "app/widgets/main_form.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <stdexcept>
#include <string>

#include "app/command_line.h"
#include "app/global_settings.h"
#include "app/parallel_runs.h"
#include "app/schedule_slots.h"
#include "app/start_actions.h"
#include "app/system_actions.h"
#include "app/widgets/auto_schedules_page.h"
#include "app/widgets/backup_task_page.h"
#include "app/widgets/log_menu.h"
#include "app/widgets/sched_tasks_page.h"
#include "app/widgets/settings_transfer.h"
#include "app/widgets/task_list_model.h"
#include "app/widgets/testing/window_context.h"
#include "app/widgets/tools_page.h"
#include "app/widgets/window_editor_commands.h"
#include "app/widgets/window_main_start.h"
#include "app/widgets/window_routes.h"
#include "editor/widgets/backup_form.h"
#include "foundation/desktop_shortcut.h"
#include "foundation/mem_ini_file.h"
#include "foundation/process_execution.h"
#include "foundation/shell_folders.h"
#include "foundation/stored_history.h"
#include "foundation/system_services.h"
#include "foundation/task_placeholders.h"
#include "platform/mount_changes.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/scoped_env.h"
#include "platform/testing/scratch_dir.h"
#include "platform/testing/volume_fixture.h"
#include "tests/support/widgets/widget_checks.h"
#include "ui/tray_rules.h"
#include "ui/widgets/file_choice.h"
#include "ui/widgets/lamp.h"
#include "ui/widgets/progress_window.h"
#include "ui/widgets/testing/run_script.h"
#include "winsched/task_store.h"
#include "winsched/testing/fake_password_checker.h"
#include "winsched/testing/systemctl_stand_in.h"
#include "winsched/widgets/testing/modal_steps.h"

namespace {

// The window's child of type T (named name, when given); the test fails when there is
// none.
template <class T>
T& Child(QObject& parent, const char* name = nullptr) {
  T* child = name ? parent.findChild<T*>(QString::fromLatin1(name)) : parent.findChild<T*>();
  if (!child) throw std::runtime_error(std::string("no child ") + (name ? name : "of that type"));
  return *child;
}

class TRecordingRoutes final : public IMainWindowRoutes {
 public:
  QStringList calls;
  QString profileTask;  // what a new task of a mail profile is written as
  QString EditBackupTask(const QString& f, int page) override {
    return Call(QStringLiteral("edit %1 %2").arg(page).arg(f));
  }
  QString NewBackupTask(const QString& dest) override {
    return Call(QStringLiteral("new ") + dest);
  }
  QString NewMailProfileTask(const QString& start) override {
    Call(QStringLiteral("new profile ") + start);
    return profileTask;
  }
  QString NewToolTask(TToolKind k, const QString& b) override {
    return Call(QStringLiteral("new tool %1 %2").arg(static_cast<int>(k)).arg(b));
  }
  QString EditToolTask(TToolKind k, const QString& f) override {
    return Call(QStringLiteral("edit tool %1 %2").arg(static_cast<int>(k)).arg(f));
  }
  void EditPreferences(int page) override { Call(QStringLiteral("prefs %1").arg(page)); }
  void ShowSchedules(int slot) override { Call(QStringLiteral("schedules %1").arg(slot)); }
  void ShowTaskScheduler(const QString& t) override { Call(QStringLiteral("scheduler ") + t); }
  void ScheduleToolTask(TToolKind k, const QString& f) override {
    Call(QStringLiteral("schedule tool %1 %2").arg(static_cast<int>(k)).arg(f));
  }
  bool EditLogSettings(const QString& f) override {
    return !Call(QStringLiteral("log ") + f).isEmpty();
  }
  void CreateShortcut(const QStringList& t, const QString& current) override {
    Call(QStringLiteral("shortcut ") + t.join(u'|') + QStringLiteral(" of ") + current);
  }

 private:
  QString Call(const QString& what) {
    calls << what;
    return QString();
  }
};

// One start's world in a folder: settings file, task folder, the runner and routes
// recorded, and the window over them.
class TWindowWorld : public TTestWindowContext {
 public:
  explicit TWindowWorld(const QString& root) : m_root(root + u'/') {
    QDir().mkpath(Tasks());
    SetDefaultSettings(state.ProgramSettings, Tasks());
    settings.DefTaskDir = Tasks();
    settings.ProgramTemp = m_root + QStringLiteral("tmp/");
    state.SettingsFolder = m_root;
    settings.LoadFromIni(m_root + QStringLiteral("Korvane.ini"));
  }
  QString Tasks() const { return m_root + QStringLiteral("tasks/"); }
  QString Root() const { return m_root; }
  // The window; made at the first call, after the files of the test were written.
  TBuMainForm& Form() {
    if (!m_form) {
      m_form = std::make_unique<TBuMainForm>(context, routes);
      m_form->show();
      m_form->InitProgram();
    }
    return *m_form;
  }
  void Write(const QString& name, const QByteArray& text) const {
    QFile f(Tasks() + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
  }
  // The list as a fresh start reads it from the settings file.
  TTaskList SavedBackupList() {
    TProgramState other;
    SetDefaultSettings(other.ProgramSettings, Tasks());
    TGlobalSettings again(other);
    again.DefTaskDir = Tasks();
    again.LoadFromIni(settings.IniName);
    return again.BackupList;
  }

  TRecordingRoutes routes;

 private:
  QString m_root;
  std::unique_ptr<TBuMainForm> m_form;
};

// The scheduled tasks of a test: a task store in a folder of its own, with systemctl
// standing in for the user's service manager.
class TTestScheduler {
 public:
  explicit TTestScheduler(const QString& root)
      : store({root + "store", root + "units", QStringLiteral("/bin/true")}, checker) {
    EXPECT_EQ(scheduler.Init(), 0);
  }
  // Registers a task under name that runs korvane with args.
  void Add(const QString& name, const QString& args) {
    std::unique_ptr<TWinTask> task = scheduler.NewTask();
    task->NewAction(TWinTaskActionType::taExec).SetPath(QStringLiteral("/usr/bin/korvane"));
    task->Actions(0).SetArguments(args);
    task->NewTrigger(TWinTaskTriggerType::ttLogon);
    store.RegisterTask(QStringLiteral("\\"), name, task->XmlText(), TLogonType::ltToken, {}, {});
    scheduler.Refresh();
  }

  TSystemCtlStandIn systemctl;
  TFakePasswordChecker checker;
  TTaskStore store;
  TWinTaskScheduler scheduler{store};
};

class MainFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A table of tasks: three backup tasks (one in a subfolder), a comment line, a
    // task whose file is gone, and a task of each tool.
    world.Write("a.buj",
                "[Global]\nDestination=/media/bk/a\nLogName=" + world.Tasks().toUtf8() + "a.log\n");
    world.Write("b.buj", "[Global]\nDestination=/media/bk/b\nCompress=1\n");
    QDir().mkpath(world.Tasks() + "sub");
    world.Write("sub/c.buj", "[Global]\nDestination=/media/bk/c\n");
    world.Write("r.rsj", "[Restore]\nSource=/media/bk/a\n");
    world.Write("v.vfj", "[Verify]\nSource=/media/bk/a\n");
    world.Write("k.cuj", "[Cleanup]\nDirectory=/media/bk\n");
    world.settings.BackupList = {{"a.buj", false},
                                 {"b", false},
                                 {"==> weekly", true},
                                 {"sub/c.buj", false},
                                 {"gone.buj", false}};
    world.settings.RestoreList = {{"r.rsj", false}};
    world.settings.VerifyList = {{"v.vfj", false}};
    world.settings.CleanupList = {{"k.cuj", false}};
    world.settings.CurrentTask = world.Tasks() + "a.buj";
    world.settings.SaveToIni();
  }
  void TearDown() override { SetFileChooserForTests({}); }

  QPushButton& Button(const char* name) {
    auto* b = world.Form().findChild<QPushButton*>(QString::fromLatin1(name));
    EXPECT_NE(b, nullptr) << name;
    return *b;
  }
  QListView& List(const char* name) {
    return *world.Form().findChild<QListView*>(QString::fromLatin1(name));
  }
  void Select(const char* list, QList<int> rows) {
    QListView& view = List(list);
    view.selectionModel()->clear();
    view.selectionModel()->setCurrentIndex(view.model()->index(rows.first(), 0),
                                           QItemSelectionModel::Select);
    for (int row : rows)
      view.selectionModel()->select(view.model()->index(row, 0), QItemSelectionModel::Select);
  }
  QAction& Action(QMenu& menu, const char* name) {
    auto* a = menu.findChild<QAction*>(QString::fromLatin1(name));
    EXPECT_NE(a, nullptr) << name;
    return *a;
  }
  static QStringList Names(const TTaskList& list) {
    QStringList names;
    for (const TTaskListEntry& e : list)
      names << (e.marked ? QStringLiteral("#") : QString()) + e.name;
    return names;
  }

  // Exports settings and tasks of world through the menu into folder/KvSave.zip.
  void ExportTo(const QString& folder) {
    QDir().mkpath(folder);
    SetFileChooserForTests([folder](const TFileChoice& c) {
      return c.chooseFolder ? QStringList{folder} : QStringList{folder + "/KvSave.zip"};
    });
    TScript script;
    script.Answer([](QWidget& d) { Press(d, "Continue"); });
    script.Answer([](QWidget& d) { Press(d, "Close"); });  // "... tasks exported"
    Action(Child<QMenu>(world.Form(), "pmMain"), "pmiExportSettings").trigger();
    ASSERT_TRUE(QFile::exists(folder + "/KvSave.zip"));
    EXPECT_TRUE(script.AllAnswered());
  }

  TScratchDir dir;
  TWindowWorld world{dir.Path("home")};
};

TEST_F(MainFormTest, ListChangesAreSavedAndTheTaskFilesStay) {
  TBuMainForm& form = world.Form();
  EXPECT_EQ(form.CurrentPage(), TBuMainForm::kBackup);
  EXPECT_EQ(Child<TBackupTaskPage>(form).Info().name, "a");

  // Move b and the comment line up: a block that stops at the top.
  Select("lbMyBackups", {1, 2});
  Button("bbBuUp").click();
  EXPECT_EQ(Names(world.SavedBackupList()),
            QStringList({"b", "#==> weekly", "a.buj", "sub/c.buj", "gone.buj"}));
  Button("bbBuUp").click();
  EXPECT_EQ(Names(world.SavedBackupList()),
            QStringList({"b", "#==> weekly", "a.buj", "sub/c.buj", "gone.buj"}));

  // Sort by blocks after the question, then remove two entries: their files stay.
  TScript script;
  script.Answer([](QWidget& d) { Press(d, "Yes"); });
  Select("lbMyBackups", {3, 4});
  Button("bbBuSort").click();
  EXPECT_EQ(Names(world.SavedBackupList()),
            QStringList({"b", "#==> weekly", "a.buj", "gone.buj", "sub/c.buj"}));
  script.Answer([](QWidget& d) { Press(d, "Yes"); });
  Select("lbMyBackups", {2, 4});
  Button("bbBuRemove").click();
  EXPECT_EQ(Names(world.SavedBackupList()), QStringList({"b", "#==> weekly", "gone.buj"}));
  EXPECT_TRUE(QFile::exists(world.Tasks() + "a.buj"));
  EXPECT_TRUE(QFile::exists(world.Tasks() + "sub/c.buj"));
  EXPECT_TRUE(script.AllAnswered());

  // "Remove all" without the box ticked leaves the list.
  script.Answer([](QWidget& d) { Press(d, "Yes"); });
  Button("bbBuRemAll").click();
  EXPECT_EQ(world.SavedBackupList().size(), 3);
}

TEST_F(MainFormTest, ATaskWhoseFileIsGoneStaysGreyedWithTheReason) {
  world.Form();
  const QAbstractItemModel& model = *List("lbMyBackups").model();
  const QModelIndex gone = model.index(4, 0);
  EXPECT_EQ(model.data(gone).toString(), "gone.buj  (Task file not found)");
  EXPECT_TRUE(model.data(gone, Qt::ForegroundRole).isValid());
  EXPECT_FALSE(model.data(model.index(0, 0), Qt::ForegroundRole).isValid());
  // An entry in a folder below the task folder is found there.
  EXPECT_FALSE(model.data(model.index(3, 0), Qt::ForegroundRole).isValid());
  Select("lbMyBackups", {4});
  EXPECT_FALSE(Button("bbBuStart").isEnabled());
  EXPECT_TRUE(Button("bbBuEdit").isEnabled());
}

// A destination on a card that was pulled shows as not available; when the card is back,
// the panel says so as soon as the mount table changes, with no click.
TEST_F(MainFormTest, AMountChangeShowsTheDestinationsAvailabilityAnew) {
  TVolumeFixture machine;
  ASSERT_TRUE(machine.IsValid());
  const QString card = machine.Path("media/CARD");
  machine.AddMount("/", "ext4", "/dev/sda2");
  machine.AddMount(card, "vfat", "/dev/sdc1");
  machine.AddLabel("CARD", "sdc1");
  machine.AddDevice("devices/pci0000:00/ata2/host1/block/sdc", "sdc1", true);
  QDir(card).removeRecursively();
  const TLinuxVolumeSystem volumes = machine.System();
  world.context.volumes = &volumes;
  world.Write("card.buj", "[Global]\nDestination=" + card.toUtf8() + "/bk\n");
  world.settings.BackupList = {{"card.buj", false}};
  world.settings.CurrentTask = world.Tasks() + "card.buj";
  const QLabel* line = world.Form().findChild<QLabel*>(QStringLiteral("pbInfo"));
  ASSERT_NE(line, nullptr);
  const auto answered = [&] {
    return !line->text().isEmpty() && !line->text().startsWith(QStringLiteral("Checking"));
  };
  ASSERT_TRUE(QTest::qWaitFor(answered, 10000));
  const QString pulled = line->text();
  QDir().mkpath(card + "/bk");
  auto* mounts = Child<TBackupTaskPage>(world.Form()).findChild<TMountChanges*>();
  ASSERT_NE(mounts, nullptr);
  Q_EMIT mounts->Changed();
  EXPECT_TRUE(QTest::qWaitFor([&] { return answered() && line->text() != pulled; }, 10000))
      << pulled.toStdString() << " | " << line->text().toStdString();
}

TEST_F(MainFormTest, ButtonsReachTheRunnerAndTheRoutes) {
  TBuMainForm& form = world.Form();
  Select("lbMyBackups", {1});
  Button("bbBuStart").click();
  Button("bbBuEdit").click();
  EXPECT_EQ(world.jobs.calls, QStringList{"backup 0 0 " + world.Tasks() + "b.buj"});
  EXPECT_EQ(world.routes.calls, QStringList{"edit 0 " + world.Tasks() + "b.buj"});

  form.ShowTools(0);
  EXPECT_EQ(Child<TToolsPage>(form).SubPage(), 0);
  Button("bbRestStart").click();
  Button("bbRestEdit").click();
  form.ShowTools(2);
  Button("bbCleanStart").click();
  form.ShowTools(1);
  TScript script;
  script.Answer([](QWidget& d) { Press(d, "Yes"); });
  Button("bbVerifyStart").click();
  EXPECT_EQ(world.jobs.calls.mid(1),
            QStringList({"restore " + world.Tasks() + "r.rsj", "cleanup " + world.Tasks() + "k.cuj",
                         "verify " + world.Tasks() + "v.vfj"}));
  EXPECT_EQ(world.routes.calls.last(), "edit tool 0 " + world.Tasks() + "r.rsj");
}

// The buttons of each page that lead to other windows reach them with their task; the
// schedule buttons lead to the window's own schedule pages, whose dialogs are closed.
TEST_F(MainFormTest, EachPagesButtonsReachTheirWindowsWithTheirTask) {
  TBuMainForm& form = world.Form();
  TTestScheduler scheduler(world.Root());
  Child<TSchedTasksPage>(form).SetSchedulerForTests(&scheduler.scheduler);
  const QString tasks = world.Tasks();
  struct Case {
    int tools;  // the sub-page of the tools page; -1 the backup page
    const char* button;
    QString route;  // empty: none, the page below shows
    TBuMainForm::TPage page;
  } const cases[] = {
      {-1, "bbBuNew", "new /media/bk/b", TBuMainForm::kBackup},
      {-1, "bbBuShortcut", "shortcut " + tasks + "b.buj of " + tasks + "b.buj",
       TBuMainForm::kBackup},
      {-1, "bbBuScheduler", "", TBuMainForm::kScheduler},
      {-1, "bbBuAddSchedule", "", TBuMainForm::kSchedules},
      {0, "bbRestNew", "new tool 0 " + tasks + "b.buj",
       TBuMainForm::kTools},  // from the current backup task
      {0, "bbRestShortcut", "", TBuMainForm::kTools},
      {1, "bbVerifyEdit", "edit tool 1 " + tasks + "v.vfj", TBuMainForm::kTools},
      {1, "bbVerifySchedule", "", TBuMainForm::kTools},
      {2, "bbCleanEdit", "edit tool 2 " + tasks + "k.cuj", TBuMainForm::kTools},
      {2, "bbCleanNew", "new tool 2 " + tasks + "b.buj", TBuMainForm::kTools},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    if (c.tools < 0) {
      form.SelectMainPage(TBuMainForm::kBackup);
      Select("lbMyBackups", {1});
    } else {
      form.ShowTools(c.tools);
    }
    world.routes.calls.clear();
    TScript script;
    script.Answer([](QWidget& d) { d.close(); });
    Button(c.button).click();
    EXPECT_EQ(world.routes.calls, c.route.isEmpty() ? QStringList() : QStringList{c.route});
    EXPECT_EQ(form.CurrentPage(), c.page);
  }
  EXPECT_TRUE(world.jobs.calls.isEmpty());

  // "Show log" opens the selected task's log in the viewer.
  QFile log(tasks + "a.log");
  ASSERT_TRUE(log.open(QIODevice::WriteOnly));
  log.write("Korvane - a run\n");
  log.close();
  form.SelectMainPage(TBuMainForm::kBackup);
  Select("lbMyBackups", {0});
  Button("bbBuViewLog").click();
  QWidget* viewer = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w != &form && w->windowTitle().contains("a.log")) viewer = w;
  ASSERT_NE(viewer, nullptr);
  viewer->close();
}

// A task that a scheduled task runs shows its icon, which opens the page of scheduled
// tasks on that one; the page button opens it on the current task's one. Without the
// scheduler the way to the page says why and the page shown stays.
TEST_F(MainFormTest, TheScheduledTaskOfATaskOpensOnItsPage) {
  TBuMainForm& form = world.Form();
  TTestScheduler scheduler(world.Root());
  scheduler.Add("First", "-force \"" + world.Tasks() + "sub/c.buj\"");
  scheduler.Add("Second", "-force " + world.Tasks() + "b.buj");
  auto& page = Child<TSchedTasksPage>(form);
  page.SetSchedulerForTests(&scheduler.scheduler);
  auto& icon = Child<QToolButton>(form, "imgSched");
  auto& list = Child<QTreeWidget>(form, "lvTasks");
  Select("lbMyBackups", {0});
  EXPECT_TRUE(icon.isHidden());
  Select("lbMyBackups", {1});
  EXPECT_FALSE(icon.isHidden());
  EXPECT_EQ(icon.toolTip(), "Triggered by a systemd user timer");
  icon.click();
  EXPECT_EQ(form.CurrentPage(), TBuMainForm::kScheduler);
  ASSERT_NE(list.currentItem(), nullptr);
  EXPECT_EQ(list.currentItem()->text(0), "Second");

  form.SelectMainPage(TBuMainForm::kBackup);
  Select("lbMyBackups", {3});
  Child<QToolButton>(form, "sbScheduler").click();
  EXPECT_EQ(form.CurrentPage(), TBuMainForm::kScheduler);
  EXPECT_EQ(list.currentItem()->text(0), "First");

  page.SetSchedulerForTests(nullptr, kHrServiceNotRunning);
  form.SelectMainPage(TBuMainForm::kBackup);
  QString said;
  TScript script;
  script.Answer([&](QWidget& d) {
    for (const QLabel* label : d.findChildren<QLabel*>()) said += label->text();
    d.close();
  });
  // The page button is off now; its key still leads there and is told why not.
  form.SelectMainPage(TBuMainForm::kScheduler);
  EXPECT_TRUE(script.AllAnswered());
  const QString why =
      "Error on connecting to the systemd user manager:\r\n"
      "The systemd user manager is not running.";
  EXPECT_TRUE(said.contains("The systemd user manager is not running.")) << said.toStdString();
  EXPECT_EQ(form.CurrentPage(), TBuMainForm::kBackup);
  EXPECT_TRUE(Child<QToolButton>(form, "sbBackup").isChecked());
  page.RefreshTaskList(-1, 0);
  EXPECT_EQ(Child<QLabel>(form, "laTrigger").text(), why);
}

// Without a scheduler the ways to scheduled tasks are off from the start, and the page
// button's hint says why; once a scheduler answers they lead to its page, titled by what
// does the scheduling.
TEST_F(MainFormTest, TheWaysToScheduledTasksAreOffWithoutAScheduler) {
  TSystemCtlStandIn offline;
  offline.SetOffline(true);
  TBuMainForm& form = world.Form();
  auto& page = Child<QToolButton>(form, "sbScheduler");
  QAction& item = Action(Child<QMenu>(form, "pmMain"), "pmiTaskScheduler");
  const struct {
    int tools;  // the sub-page of the tools page; -1 the backup page
    const char* button;
  } buttons[] = {{-1, "bbBuScheduler"},
                 {0, "bbRestSchedule"},
                 {1, "bbVerifySchedule"},
                 {2, "bbCleanSchedule"}};
  const auto expectUsable = [&](bool usable) {
    EXPECT_EQ(page.isEnabled(), usable);
    EXPECT_EQ(item.isEnabled(), usable);
    for (const auto& b : buttons) {
      if (b.tools < 0)
        form.SelectMainPage(TBuMainForm::kBackup);
      else
        form.ShowTools(b.tools);
      EXPECT_EQ(Button(b.button).isEnabled(), usable) << b.button;
    }
  };
  expectUsable(false);
  EXPECT_EQ(page.toolTip(),
            "Error on connecting to the systemd user manager:\r\n"
            "The systemd user manager is not running.");

  TTestScheduler scheduler(world.Root());
  Child<TSchedTasksPage>(form).SetSchedulerForTests(&scheduler.scheduler);
  expectUsable(true);
  EXPECT_EQ(page.toolTip(), "Use systemd user timers");
  page.click();
  EXPECT_EQ(form.CurrentPage(), TBuMainForm::kScheduler);
  EXPECT_EQ(Child<QLabel>(form, "pnTitle").text(), "Scheduled tasks (systemd user timers)");
}

// "Show log" names the log it opens; a log kept on a destination that is away cannot
// be shown, and the hint says so once the destination was found missing.
TEST_F(MainFormTest, TheShowLogHintNamesTheLogOrWhyItIsNotThere) {
  // A destination on a volume by its label that no disk carries.
  world.Write("away.buj", "[Global]\nDestination=:KV-ABSENT-7Q:/bk\nLogName=%dest%/away.log\n");
  world.settings.BackupList.prepend({"away.buj", false});
  TBuMainForm& form = world.Form();
  QPushButton& showLog = Button("bbBuViewLog");
  const QLabel& line = Child<QLabel>(form, "pbInfo");
  const auto answered = [&] { return !line.text().startsWith(QStringLiteral("Checking")); };
  Select("lbMyBackups", {1});
  ASSERT_TRUE(QTest::qWaitFor(answered, 10000));
  EXPECT_EQ(showLog.toolTip(), "Show log file:\r\n" + world.Tasks() + "a.log");
  Select("lbMyBackups", {0});
  ASSERT_TRUE(QTest::qWaitFor(answered, 10000));
  EXPECT_EQ(showLog.toolTip(), "Log not available:\r\n%dest%/away.log");
}

// The menu's new task of a mail profile becomes the current task at the top of the
// list, and the editor opens on it.
TEST_F(MainFormTest, ANewMailProfileTaskIsListedAndEdited) {
  world.Write("mail.buj", "[Global]\nDestination=/media/bk/mail\n");
  world.routes.profileTask = world.Tasks() + "mail.buj";
  TBuMainForm& form = world.Form();
  Action(Child<QMenu>(form, "pmMain"), "pmiNewTbBackup").trigger();
  EXPECT_EQ(world.routes.calls, QStringList({"new profile " + world.Tasks() + "a.buj",
                                             "edit 0 " + world.Tasks() + "mail.buj"}));
  EXPECT_EQ(Names(world.SavedBackupList()).first(), "mail.buj");
  EXPECT_EQ(world.settings.CurrentTask, world.Tasks() + "mail.buj");
}

// The help menu's credits and version, and its web pages opened by the desktop's opener
// (a stand-in on PATH that writes down what it was given).
TEST_F(MainFormTest, TheHelpMenuShowsCreditsAndVersionAndOpensTheWebPages) {
  TBuMainForm& form = world.Form();
  QMenu& menu = Child<QMenu>(form, "pmMain");
  const auto said = [&](const char* item) {
    QString text;
    TScript script;
    script.Answer([&](QWidget& d) {
      for (const QLabel* label : d.findChildren<QLabel*>()) text += label->text();
      d.close();
    });
    Action(menu, item).trigger();
    EXPECT_TRUE(script.AllAnswered()) << item;
    return text;
  };
  EXPECT_TRUE(said("pmiRefs").contains("zlib"));
  const QString version = VersionInfoText().split("\r\n").first();
  EXPECT_TRUE(said("pmiVersion").contains(version)) << version.toStdString();

  const QString opened = dir.Path("opened");
  QFile fake(dir.Path("bin/xdg-open"));
  QDir().mkpath(dir.Path("bin"));
  ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
  fake.write("#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + QFile::encodeName(opened) + "'\n");
  fake.close();
  fake.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  TScopedEnv path("PATH", QFile::encodeName(dir.Path("bin")) + ":/usr/bin:/bin");
  for (const char* item : {"pmiHomepage", "pmiDownload", "pmiDonate"}) Action(menu, item).trigger();
  const QStringList pages = {"https://www.korvane.org/index-e.html",
                             "https://www.korvane.org/index-e.html?donate-e.html",
                             "https://www.korvane.org/index-e.html?korvane-e.html#download6"};
  const auto lines = [&] {
    QFile f(opened);
    return f.open(QIODevice::ReadOnly)
               ? QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts)
               : QStringList();
  };
  // Each opener runs on its own: the order of their lines is theirs.
  ASSERT_TRUE(QTest::qWaitFor([&] { return lines().size() == 3; }, 10000))
      << lines().join('|').toStdString();
  QStringList got = lines();
  got.sort();
  EXPECT_EQ(got, pages);
}

// At start the windows print on the stored printer while the system has it, else on
// its default; without printers the name is gone and "Printer ..." is off; with
// printers and neither, the first one is taken and the preferences open on it. The
// lamp is there for an administrator and lit when running as root.
TEST(MainFormStartTest, ThePrinterAndTheAdministratorLamp) {
  TScratchDir dir;
  const struct {
    TPrinterList printers;
    const char* stored;
    const char* status;
    bool menu;
    const char* route;
  } cases[] = {{{{"Laser", "Ink"}, "Ink"}, "Laser", "Printer: Laser", true, nullptr},
               {{{"Laser", "Ink"}, "Ink"}, "Gone", "Printer: Ink", true, nullptr},
               {{{"Laser", "Ink"}, ""}, "Gone", "Printer: Laser", true, "prefs 6"},
               {{{}, ""}, "Laser", "No printer available", false, nullptr}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    TWindowWorld world(dir.Path(QStringLiteral("w%1").arg(n++)));
    world.state.ProgramSettings.PrinterSettings.PrinterName = c.stored;
    world.context.printers = [&c] { return c.printers; };
    TBuMainForm& form = world.Form();
    QStringList texts;
    for (const QLabel* label : form.statusBar()->findChildren<QLabel*>()) texts << label->text();
    EXPECT_TRUE(texts.contains(c.status)) << texts.join('|').toStdString();
    EXPECT_EQ(form.findChild<QAction*>("pmiPrinter")->isEnabled(), c.menu);
    EXPECT_EQ(world.routes.calls.filter("prefs"), c.route ? QStringList{c.route} : QStringList());
    // What the settings file keeps: the printer taken, or none.
    form.close();
    TProgramState again;
    SetDefaultSettings(again.ProgramSettings, world.Tasks());
    TGlobalSettings read(again);
    read.LoadFromIni(world.settings.IniName);
    EXPECT_EQ(again.ProgramSettings.PrinterSettings.PrinterName,
              QString(c.status).startsWith("Printer: ") ? QString(c.status).mid(9) : QString());
    const TLamp& lamp = Child<TLamp>(form, "lmpAdmin");
    EXPECT_EQ(lamp.isVisibleTo(&form), IsAdmin());
    EXPECT_EQ(lamp.LightOn(), IsElevated());
  }
}

// A tool task's "Task Scheduler" makes a scheduled task that runs that tool, and its
// "Shortcut" a desktop file that starts it hidden, asked before it is made or replaced.
TEST_F(MainFormTest, ToolTasksAreScheduledAndLinkedAsTheirKind) {
  TSystemCtlStandIn systemctl;
  TFakePasswordChecker checker;
  const TTaskStorePaths paths{world.Root() + "store", world.Root() + "units",
                              QStringLiteral("/bin/true")};
  TTaskStore store(paths, checker);
  TWinTaskScheduler scheduler(store);
  ASSERT_EQ(scheduler.Init(), 0);
  TBuMainForm& form = world.Form();
  Child<TSchedTasksPage>(form).SetSchedulerForTests(&scheduler);
  form.ShowTools(0);
  {
    TModalSteps modal({TModalSteps::Press(QStringLiteral("OK")), TModalSteps::FinishWizard()});
    Button("bbRestSchedule").click();
  }
  const QStringList names = store.TaskNames(QStringLiteral("\\"));
  ASSERT_EQ(names.size(), 1);
  const QString xml = store.TaskXml(QStringLiteral("\\"), names.first());
  EXPECT_TRUE(xml.contains("-restore")) << xml.toStdString();
  EXPECT_FALSE(xml.contains("-force")) << xml.toStdString();
  EXPECT_EQ(form.CurrentPage(), TBuMainForm::kTools);

  const QString task = world.Tasks() + "r.rsj";
  const QString link = GetShellFolder(CSIDL_DESKTOPDIRECTORY) + "/Kv-Rest-r.desktop";
  QStringList asked;
  const auto answer = [&asked](const char* button) {
    return [&asked, button](QWidget& d) {
      for (const QLabel* l : d.findChildren<QLabel*>())
        if (!l->text().isEmpty()) asked << l->text();
      Press(d, button);
    };
  };
  for (const char* button : {"No", "Yes", "Yes"}) {
    TScript script;
    script.Answer(answer(button));
    Button("bbRestShortcut").click();
    EXPECT_TRUE(script.AllAnswered());
    EXPECT_EQ(QFile::exists(link), std::string(button) == "Yes");
  }
  EXPECT_TRUE(asked.join('|').contains("Create desktop shortcut for \"r\"?"));
  EXPECT_TRUE(asked.join('|').contains("Replace existing desktop shortcut \"Kv-Rest-r\"?"));
  QString target, args, description, workDir;
  bool runAs = true;
  ASSERT_EQ(ReadShortcutEx(link, target, args, runAs, description, workDir), 0);
  EXPECT_EQ(SplitCommandLine(args), QStringList({task, "-r", "-h"}));
  EXPECT_EQ(description, QStringLiteral("Restore: r"));
  EXPECT_EQ(QDir(workDir), QDir(world.Tasks()));
  EXPECT_FALSE(runAs);
}

// Tasks opened into the list and comment lines land at the focused entry, Down moves a
// block, and each change reaches the settings file.
TEST_F(MainFormTest, OpenedTasksCommentsAndDownMovesAreSaved) {
  world.Write("new.buj", "[Global]\nDestination=/media/bk/n\n");
  SetFileChooserForTests(
      [&](const TFileChoice&) { return QStringList{world.Tasks() + "new.buj"}; });
  world.Form();
  Select("lbMyBackups", {1});
  Button("bbBuOpen").click();
  EXPECT_EQ(Names(world.SavedBackupList()),
            QStringList({"a.buj", "new.buj", "b", "#==> weekly", "sub/c.buj", "gone.buj"}));
  TScript script;
  script.Answer([](QWidget& d) {
    d.findChild<QComboBox*>("TextFeld")->setEditText("==> daily");
    Press(d, "OK");
  });
  Select("lbMyBackups", {0});
  Button("bbComment").click();
  EXPECT_TRUE(script.AllAnswered());
  Select("lbMyBackups", {0, 1});
  Button("bbBuDown").click();
  EXPECT_EQ(Names(world.SavedBackupList()), QStringList({"new.buj", "#==> daily", "a.buj", "b",
                                                         "#==> weekly", "sub/c.buj", "gone.buj"}));
}

// The first start offers to import an exported archive and then the preferences on
// their page of folders; "Default" without the box does neither.
TEST_F(MainFormTest, TheFirstStartImportsAnArchiveThenOpensThePreferences) {
  ExportTo(dir.Path("stick"));
  SetFileChooserForTests(
      [&](const TFileChoice&) { return QStringList{dir.Path("stick") + "/KvSave.zip"}; });
  struct Case {
    const char* button;
    bool customize;
    bool imported;
    QStringList routes;
  } const cases[] = {
      {"Import", true, true, {"prefs 3"}},
      // Nothing imported: the empty list offers a new task.
      {"Default", false, false, {"new "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    TWindowWorld fresh(dir.Path(QStringLiteral("fresh-") + c.button));
    fresh.context.firstStart = true;
    QString question;
    bool tickedAtFirst = false;
    TScript script;
    script.Answer([&](QWidget& d) {
      for (const QLabel* label : d.findChildren<QLabel*>()) question += label->text();
      for (QCheckBox* box : d.findChildren<QCheckBox*>()) {
        tickedAtFirst = box->isChecked();
        box->setChecked(c.customize);
      }
      Press(d, c.button);
    });
    // The archive's preferences come along without a further question.
    if (c.imported) script.Answer([](QWidget& d) { Press(d, "Close"); });
    fresh.Form();
    EXPECT_TRUE(script.AllAnswered());
    EXPECT_TRUE(question.contains("started for the first time")) << question.toStdString();
    EXPECT_TRUE(tickedAtFirst);  // the preferences are offered unless the user declines
    EXPECT_EQ(QFile::exists(fresh.Tasks() + "a.buj"), c.imported);
    EXPECT_EQ(fresh.routes.calls, c.routes);
  }
}

// A start while a run goes on (the run lets the window's events through) is refused:
// the runner belongs to the run in progress.
TEST_F(MainFormTest, AStartDuringARunIsRefused) {
  world.Form();
  Select("lbMyBackups", {1});
  int inside = 0;
  world.jobs.during = [&] {
    if (inside++ == 0) Button("bbBuStart").click();
  };
  Button("bbBuStart").click();
  EXPECT_EQ(world.jobs.calls, QStringList{"backup 0 0 " + world.Tasks() + "b.buj"});
  Button("bbBuStart").click();
  EXPECT_EQ(world.jobs.calls.size(), 2);
}

TEST_F(MainFormTest, TheLogMenuShowsAndDeletesLogsByAge) {
  TBuMainForm& form = world.Form();
  const QString folder = GetLogFolder(world.state);
  QDir().mkpath(folder);
  const QDateTime old = QDateTime::currentDateTime().addDays(-10);
  for (const char* name : {"old.log", "fresh.log", "old.txt"}) {
    QFile f(folder + QString::fromLatin1(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Korvane - run\n");
    f.flush();
    if (QByteArray(name).startsWith("old")) f.setFileTime(old, QFileDevice::FileModificationTime);
  }
  QStringList seen;
  TScript script;
  script.Answer([](QWidget& d) {
    d.findChild<QRadioButton*>("rbRelative")->setChecked(true);
    d.findChild<QComboBox*>("cbUnit")->setCurrentIndex(0);  // days
    d.findChild<QSpinBox*>("edCount")->setValue(3);
    Press(d, "OK");
  });
  script.Answer([&](QWidget& d) {
    for (const QLabel* label : d.findChildren<QLabel*>()) seen << label->text();
    Press(d, "Close");
  });
  Action(Child<QMenu>(form, "pmMain"), "pmiDeleteLogs").trigger();
  EXPECT_TRUE(script.AllAnswered());
  EXPECT_FALSE(QFile::exists(folder + "old.log"));
  EXPECT_TRUE(QFile::exists(folder + "fresh.log"));
  EXPECT_TRUE(QFile::exists(folder + "old.txt"));
  const QString message = seen.join(u'|');
  EXPECT_TRUE(message.contains(folder) && message.contains("1 file deleted"))
      << message.toStdString();

  // The selected task's log is shown, then deleted after the question.
  QFile log(world.Tasks() + "a.log");
  ASSERT_TRUE(log.open(QIODevice::WriteOnly));
  log.write("Korvane - a run\n");
  log.close();
  Select("lbMyBackups", {0});
  Action(Child<QMenu>(form, "pmMain"), "pmiShowCurrentLog").trigger();
  QWidget* viewer = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w != &form && w->windowTitle().contains("Show log file")) viewer = w;
  ASSERT_NE(viewer, nullptr);
  viewer->close();
  script.Answer([](QWidget& d) { Press(d, "Yes"); });
  Action(Child<QMenu>(form, "pmMain"), "pmiDelCurrentLog").trigger();
  EXPECT_FALSE(QFile::exists(world.Tasks() + "a.log"));
}

TEST_F(MainFormTest, ExportThenImportIntoAnEmptyHomeGivesTheSameFiles) {
  ExportTo(dir.Path("stick"));
  TScript script;

  // The tasks alone first, then with the preferences.
  TWindowWorld empty(dir.Path("empty"));
  TBuMainForm& other = empty.Form();
  for (const bool prefs : {false, true}) {
    script.Answer([prefs](QWidget& d) {
      for (QCheckBox* box : d.findChildren<QCheckBox*>()) box->setChecked(prefs);
      Press(d, "Continue");
    });
    script.Answer([](QWidget& d) { Press(d, "Close"); });  // "... tasks successfully imported ..."
    Action(Child<QMenu>(other, "pmMain"), "pmiImportSettings").trigger();
    EXPECT_TRUE(script.AllAnswered());
    if (prefs) break;
    QProcess diff;
    diff.start("diff", {"-r", world.Tasks(), empty.Tasks()});
    ASSERT_TRUE(diff.waitForFinished(20000));
    // The subfolder's task is not exported; everything else came back as it was.
    EXPECT_EQ(QString::fromUtf8(diff.readAllStandardOutput()).trimmed(),
              "Only in " + world.Tasks() + ": sub");
  }
  QProcess cmp;
  cmp.start("cmp", {world.settings.IniName, empty.settings.IniName});
  ASSERT_TRUE(cmp.waitForFinished(20000));
  EXPECT_EQ(cmp.exitCode(), 0) << cmp.readAllStandardOutput().toStdString();
  EXPECT_EQ(Names(empty.settings.BackupList), Names(world.settings.BackupList));
}

TEST_F(MainFormTest, HandedOverTasksLandOnTheirPages) {
  TBuMainForm& form = world.Form();
  world.Write("new.buj", "[Global]\nDestination=/media/bk/n\n");
  form.ReceiveTask({THandOver::TKind::kTask, 1, world.Tasks() + "new.buj"});
  EXPECT_EQ(form.CurrentPage(), TBuMainForm::kBackup);
  EXPECT_EQ(world.settings.BackupList.first().name, "new.buj");
  EXPECT_EQ(Child<TBackupTaskPage>(form).Info().name, "new");

  form.ReceiveTask({THandOver::TKind::kTask, 0, world.Tasks() + "r.rsj"});
  EXPECT_EQ(form.CurrentPage(), TBuMainForm::kTools);
  EXPECT_EQ(Child<TToolsPage>(form).SubPage(), 0);
  EXPECT_EQ(world.routes.calls.last(), "edit tool 0 " + world.Tasks() + "r.rsj");

  // During a run a hand-over waits for its end; closing then asks first.
  world.jobs.during = [&] {
    form.ReceiveTask({THandOver::TKind::kTask, 0, world.Tasks() + "v.vfj"});
    EXPECT_EQ(world.routes.calls.size(), 1);
    TScript script;
    script.Answer([](QWidget& d) { Press(d, "No"); });
    EXPECT_FALSE(form.close());
    EXPECT_TRUE(form.isVisible());
  };
  form.SelectMainPage(TBuMainForm::kBackup);
  Button("bbBuStart").click();
  EXPECT_EQ(world.routes.calls.last(), "edit tool 1 " + world.Tasks() + "v.vfj");
  EXPECT_EQ(form.CurrentPage(), TBuMainForm::kTools);
}

// A task handed over while the editor is open is refused with a message, and one handed
// over while the backups of a refused end of the session are due is dropped unasked.
TEST_F(MainFormTest, HandOversWaitForNoEditorAndNoSessionEnd) {
  TBuMainForm& form = world.Form();
  const THandOver message{THandOver::TKind::kTask, 0, world.Tasks() + "r.rsj"};
  {
    TBackupForm editor;
    editor.show();
    QStringList said;
    TScript script;
    script.Answer([&said](QWidget& d) {
      for (const QLabel* l : d.findChildren<QLabel*>()) said << l->text();
      d.close();
    });
    form.ReceiveTask(message);
    EXPECT_TRUE(script.AllAnswered());
    EXPECT_TRUE(said.contains("The editor window is already opened for another task!"));
    EXPECT_TRUE(world.routes.calls.isEmpty());
  }
  bool sessionEnds = true;
  form.SetHandOversIgnored([&sessionEnds] { return sessionEnds; });
  form.ReceiveTask(message);
  EXPECT_TRUE(world.routes.calls.isEmpty());
  sessionEnds = false;
  form.ReceiveTask(message);
  EXPECT_EQ(world.routes.calls, QStringList{"edit tool 0 " + message.taskFile});
}

// "Keep running in background" is the setting the program keeps and closes by, and the
// quit button and menu item say what closing will do; a schedule that waits for its time
// ticks it, and the flags of the schedules reach the settings as they change.
TEST_F(MainFormTest, KeepRunningIsKeptAndNamesWhatClosingDoes) {
  TBuMainForm& form = world.Form();
  form.SelectMainPage(TBuMainForm::kSchedules);
  auto* box = form.findChild<QCheckBox*>("cbSysTray");
  ASSERT_NE(box, nullptr);
  EXPECT_FALSE(box->isChecked());
  const auto captions = [&] {
    return Button("sbExit").text() + '|' + Button("sbExit").toolTip() + '|' +
           Action(Child<QMenu>(world.Form(), "pmMain"), "pmiQuit").text();
  };
  EXPECT_EQ(captions(), "End|Close Korvane|Close &Korvane");
  box->click();
  EXPECT_EQ(captions(), "Standby|Move Korvane to background|Move &Korvane to background");
  EXPECT_TRUE(world.settings.SysTray);
  world.settings.SaveToIni();
  {
    TProgramState other;
    TGlobalSettings again(other);
    again.LoadFromIni(world.settings.IniName);
    EXPECT_TRUE(again.SysTray);
  }
  box->click();
  EXPECT_EQ(captions(), "End|Close Korvane|Close &Korvane");
  EXPECT_FALSE(world.settings.SysTray);

  // A first schedule made now: started at log-on, and waiting for its time.
  EXPECT_FALSE(world.settings.AutoActive);
  ASSERT_TRUE(Child<TAutoSchedulesPage>(form).AddSchedule(world.Tasks() + "a.buj", true));
  Child<TAutoSchedulesPage>(form).AutoModeChanged(TAutoStart::asDailyAt, true);
  EXPECT_TRUE(world.settings.AutoActive);
  EXPECT_TRUE(world.settings.WaitActive);
  EXPECT_TRUE(box->isChecked());
  EXPECT_TRUE(world.settings.SysTray);
  EXPECT_EQ(captions().section('|', 0, 0), "Standby");
}

// The task of a window start: "Edit" in its start dialog opens the editor on it before
// anything else; otherwise it only becomes the current task.
TEST_F(MainFormTest, TheStartDialogsEditOpensTheTaskInTheEditorFirst) {
  world.Write("new.buj", "[Global]\nDestination=/media/bk/n\n");
  world.context.taskParam = world.Tasks() + "new.buj";
  world.context.editTask = true;
  world.Form();
  EXPECT_EQ(world.routes.calls, QStringList{"edit 0 " + world.Tasks() + "new.buj"});
  EXPECT_EQ(world.Form().CurrentPage(), TBuMainForm::kBackup);

  TWindowWorld shown(dir.Path("shown"));
  shown.Write("new.buj", "[Global]\nDestination=/media/bk/n\n");
  shown.context.taskParam = shown.Tasks() + "new.buj";
  shown.Form();
  EXPECT_TRUE(shown.routes.calls.isEmpty()) << shown.routes.calls.join('\n').toStdString();
  EXPECT_EQ(shown.settings.CurrentTask, shown.Tasks() + "new.buj");
}

// The editor's "Edit" of a task's automatic schedule reaches the window's schedule page
// on that slot, not a message about it.
TEST_F(MainFormTest, TheEditorsScheduleEditShowsTheSchedulePageOnItsSlot) {
  world.settings.AutoTasks[2] = TAutoTask(world.Tasks() + "b.buj");
  TBuMainForm& form = world.Form();
  TWindowRoutes windows(world.context, world.routes);
  JoinMainWindow(windows, form);
  TWindowEditorCommands commands(world.settings, &windows);
  commands.ShowAutoBackups(2);
  EXPECT_EQ(form.CurrentPage(), TBuMainForm::kSchedules);
  EXPECT_EQ(Child<TAutoSchedulesPage>(form).SlotsForTests().AutoTaskNr(), 2);
  EXPECT_TRUE(world.routes.calls.isEmpty()) << world.routes.calls.join('\n').toStdString();
}

// The page button and the menu item open the schedules on the first slot of the current
// task, whatever slot was shown before; a task without a slot opens on the first slot.
TEST_F(MainFormTest, TheSchedulesPageOpensOnTheCurrentTasksFirstSlot) {
  world.settings.AutoTasks[3] = TAutoTask(world.Tasks() + "a.buj");
  world.settings.AutoTasks[7] = TAutoTask(world.Tasks() + "a.buj");
  TBuMainForm& form = world.Form();
  const auto shown = [&] { return Child<TAutoSchedulesPage>(form).SlotsForTests().AutoTaskNr(); };
  QAction& menuItem = Action(Child<QMenu>(form, "pmMain"), "pmiTimeSchedules");
  auto& pageButton = Child<QToolButton>(form, "sbAuto");
  form.ShowSchedules(5);
  form.SelectMainPage(TBuMainForm::kBackup);
  pageButton.click();
  EXPECT_EQ(form.CurrentPage(), TBuMainForm::kSchedules);
  EXPECT_EQ(shown(), 3);
  form.ShowSchedules(5);
  menuItem.trigger();
  EXPECT_EQ(shown(), 3);

  form.SelectMainPage(TBuMainForm::kBackup);
  Select("lbMyBackups", {1});
  ASSERT_EQ(world.settings.CurrentTask, world.Tasks() + "b.buj");
  form.ShowSchedules(5);
  pageButton.click();
  EXPECT_EQ(shown(), 0);
}

// Thirty restore tasks and a comment line in the settings file: the first showing of the
// restore sub-page lists the first 25 tasks, and so does the file from then on.
TEST_F(MainFormTest, AToolListShowsAndKeepsItsFirstTasksOnly) {
  TTaskList restores;
  QStringList first;
  for (int i = 0; i < 30; ++i) {
    if (i == 2) restores.append({QStringLiteral("==> old ones"), true});
    restores.append({QStringLiteral("r%1.rsj").arg(i), false});
    world.Write(QStringLiteral("r%1.rsj").arg(i), "[Restore]\nSource=/media/bk/a\n");
    if (i < 25) first << QStringLiteral("r%1.rsj").arg(i);
  }
  world.settings.RestoreList = restores;
  world.settings.SaveToIni();
  TBuMainForm& form = world.Form();
  form.ShowTools(0);
  QStringList shown;
  const QAbstractItemModel& model = *List("lbMyRestores").model();
  for (int row = 0; row < model.rowCount(); ++row) shown << model.index(row, 0).data().toString();
  EXPECT_EQ(shown, first);
  TProgramState other;
  TGlobalSettings again(other);
  again.LoadFromIni(world.settings.IniName);
  EXPECT_EQ(Names(again.RestoreList), first);
}

// "Start backup" puts the selected tasks at the top of the editor's recently opened
// tasks, each once, also when the choice of how to run several is cancelled; the list
// survives the main window's own saving of the settings file.
TEST_F(MainFormTest, StartedTasksGoToTheTopOfTheEditorsHistory) {
  {
    TMemIniFile ini(world.settings.IniName);
    SaveHistory(ini, "RecentBuTasks", QString(), false, 25, {"sub/c.buj", "b.buj", "/x/y.buj"},
                true);
    ini.UpdateFile();
  }
  const auto history = [&] {
    QStringList list;
    LoadHistory(TMemIniFile(world.settings.IniName), "RecentBuTasks", QString(), false, 25, list);
    return list;
  };
  world.Form();
  TScript script;
  script.Answer([](QWidget& d) { Press(d, "Cancel"); });
  Select("lbMyBackups", {0, 1, 2});  // a.buj, b and a comment line
  Button("bbBuStart").click();
  EXPECT_TRUE(script.AllAnswered());
  EXPECT_TRUE(world.jobs.calls.isEmpty());
  world.settings.SaveToIni();
  EXPECT_EQ(history(), QStringList({"b.buj", "a.buj", "sub/c.buj", "/x/y.buj"}));

  Select("lbMyBackups", {3});
  Button("bbBuStart").click();
  EXPECT_EQ(world.jobs.calls, QStringList{"backup 0 0 " + world.Tasks() + "sub/c.buj"});
  EXPECT_EQ(history(), QStringList({"sub/c.buj", "b.buj", "a.buj", "/x/y.buj"}));
}

// Counts the raises of the window it watches.
class TRaiseCounter final : public QObject {
 public:
  int count = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::ZOrderChange) ++count;
    return false;
  }
};

// Coming to the front, the main window brings an open progress window with it, so that
// a run does not hide behind it; a closed one stays closed. (The hint of a progress
// window on another monitor needs a second screen: its rule has a table of its own.)
TEST_F(MainFormTest, ComingToTheFrontBringsAnOpenProgressWindowAlong) {
  TBuMainForm& form = world.Form();
  TZeigFortschritt progress;
  progress.ShowProgress(nullptr, "daily", "Daily", "/media/bk/a", {}, 0, 0, false);
  QWidget other;
  other.show();
  TRaiseCounter raises;
  progress.installEventFilter(&raises);
  // The activation is set here rather than asked of the X server, whose focus events
  // of the windows just shown may come late and take it back.
  QApplication::setActiveWindow(&other);
  raises.count = 0;
  QApplication::setActiveWindow(&form);
  EXPECT_GE(raises.count, 1);
  EXPECT_TRUE(progress.isVisible());

  progress.CloseProgress();
  QApplication::setActiveWindow(&other);
  raises.count = 0;
  QApplication::setActiveWindow(&form);
  EXPECT_EQ(raises.count, 0);
  EXPECT_FALSE(progress.isVisible());
}

// The window's keys pressed as a user does: each reaches its action on its page and
// does nothing elsewhere.
TEST_F(MainFormTest, KeysReachTheirActionsOnTheirPages) {
  TBuMainForm& form = world.Form();
  ASSERT_TRUE(ActivateWindow(form));
  Select("lbMyBackups", {1});
  List("lbMyBackups").setFocus();
  QTest::keyClick(&form, Qt::Key_B, Qt::AltModifier);
  EXPECT_EQ(world.jobs.calls, QStringList{"backup 0 0 " + world.Tasks() + "b.buj"});

  // F11 on the list: its hint and the selected entry, in a pop-up.
  List("lbMyBackups").setToolTip("My tasks");
  QString hint;
  TScript script;
  script.Answer([&](QWidget& d) {
    for (const QLabel* label : d.findChildren<QLabel*>()) hint += label->text();
    d.close();
  });
  QTest::keyClick(&form, Qt::Key_F11);
  EXPECT_TRUE(script.AllAnswered());
  EXPECT_TRUE(hint.contains("My tasks b")) << hint.toStdString();
  // The pop-up took the activation with it.
  ASSERT_TRUE(ActivateWindow(form));

  struct Case {
    Qt::KeyboardModifiers mods;
    Qt::Key key;
    int slot;
  } const slots[] = {{Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_3, 12},
                     {Qt::AltModifier | Qt::KeypadModifier, Qt::Key_6, 15},
                     {Qt::ControlModifier, Qt::Key_0, 9},
                     {Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_2, 1}};
  for (const Case& c : slots) {
    form.SelectMainPage(TBuMainForm::kBackup);
    QTest::keyClick(&form, c.key, c.mods);
    EXPECT_EQ(form.CurrentPage(), TBuMainForm::kSchedules) << c.slot;
    EXPECT_EQ(Child<TAutoSchedulesPage>(form).SlotsForTests().AutoTaskNr(), c.slot);
  }
  // Alt+B away from the backup page starts nothing.
  QTest::keyClick(&form, Qt::Key_B, Qt::AltModifier);
  EXPECT_EQ(world.jobs.calls.size(), 1);
  QTest::keyClick(&form, Qt::Key_R, Qt::ControlModifier);
  EXPECT_EQ(form.CurrentPage(), TBuMainForm::kTools);
  QTest::keyClick(&form, Qt::Key_R, Qt::AltModifier);
  EXPECT_EQ(world.jobs.calls.last(), "restore " + world.Tasks() + "r.rsj");
}

// Runs the event loop until done, for at most 30 s; done's last answer.
bool WaitUntil(const std::function<bool()>& done) {
  QDeadlineTimer deadline(30000);
  while (!done() && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  return done();
}

// Selected tasks started side by side run one child korvane each, numbered in the
// supervisor's list, which takes the tasks started while it runs; in sequence one
// child runs them all. The child stand-in records its arguments and stays until the
// test lets it go.
TEST_F(MainFormTest, SelectedTasksRunInParallelChildrenOrInOneInSequence) {
  const QString hold = world.Root() + "hold";
  world.actions.ChildProgram = world.Root() + "child.sh";
  {
    QFile f(world.actions.ChildProgram);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(
        "#!/bin/sh\nfor task; do :; done\n"
        // Written aside and renamed, so that the test never reads half of it.
        "tr '\\0' '\\n' < /proc/$$/cmdline > \"$task.part\"\n"
        "mv \"$task.part\" \"$task.args\"\n"
        "while [ -e '" +
        hold.toUtf8() + "' ]; do sleep 0.05; done\n");
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile(hold).open(QIODevice::WriteOnly);
  }
  const auto args = [&](const QString& task) {
    QFile f(world.Tasks() + task + ".args");
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split(u'\n')
                                       : QStringList();
  };
  TBuMainForm& form = world.Form();
  TScript script;
  const auto choose = [&](const char* way, bool closeAuto) {
    script.Answer([=](QWidget& d) {
      for (QCheckBox* box : d.findChildren<QCheckBox*>()) box->setChecked(closeAuto);
      Press(d, way);
    });
  };
  choose("In parallel", true);
  Select("lbMyBackups", {0, 1});
  Button("bbBuStart").click();
  ASSERT_TRUE(WaitUntil([&] { return !args("a.buj").isEmpty() && !args("b.buj").isEmpty(); }));
  EXPECT_TRUE(args("a.buj").contains("-xinst:1"));
  EXPECT_TRUE(args("b.buj").contains("-xinst:2"));
  EXPECT_TRUE(args("b.buj").contains("-prompt:delay"));
  EXPECT_TRUE(args("b.buj").contains("-ini:" + world.settings.IniName));
  EXPECT_TRUE(args("b.buj").contains(world.Tasks() + "b.buj"));

  // While they run, one more task selected alone asks too and joins them.
  ASSERT_TRUE(Child<TBackupTaskPage>(form).ParallelRunsForTests()->Running());
  choose("In parallel", false);
  Select("lbMyBackups", {3});
  Button("bbBuStart").click();
  ASSERT_TRUE(WaitUntil([&] { return !args("sub/c.buj").isEmpty(); }));
  EXPECT_TRUE(args("sub/c.buj").contains("-xinst:3"));
  EXPECT_TRUE(world.jobs.calls.isEmpty());
  QFile::remove(hold);
  ASSERT_TRUE(
      WaitUntil([&] { return !Child<TBackupTaskPage>(form).ParallelRunsForTests()->Running(); }));
  EXPECT_EQ(Child<TBackupTaskPage>(form).ParallelRunsForTests()->CodesForTests(),
            std::vector<int>({0, 0, 0}));

  // In sequence: one child with both tasks, its prompt mode "wait".
  QFile::remove(world.Tasks() + "b.buj.args");
  choose("In sequence", false);
  Select("lbMyBackups", {0, 1});
  Button("bbBuStart").click();
  ASSERT_TRUE(WaitUntil([&] { return !args("b.buj").isEmpty(); }));
  const QStringList sequence = args("b.buj");
  EXPECT_TRUE(sequence.contains("-prompt:wait"));
  EXPECT_FALSE(sequence.join(u' ').contains("-xinst"));
  EXPECT_EQ(sequence.indexOf(world.Tasks() + "a.buj") + 1,
            sequence.indexOf(world.Tasks() + "b.buj"));
  EXPECT_TRUE(script.AllAnswered());
}

}  // namespace

namespace {

// The utility programs edited from the preferences menu reach the utilities menu, each
// after the menu's own items, and the settings file; Cancel leaves both alone.
TEST_F(MainFormTest, UtilityProgramsAreEditedIntoTheMenuAndTheSettingsFile) {
  const QString program = world.Root() + "prog/disk check.sh";
  QDir().mkpath(world.Root() + "prog");
  QFile file(program);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  SetFileChooserForTests([&](const TFileChoice& choice) {
    EXPECT_EQ(choice.title, "Select application");
    return QStringList{program};
  });
  TBuMainForm& form = world.Form();
  const qsizetype own = form.UtilitiesMenu().actions().size();
  TScript script;
  script.Answer([](QWidget& d) {
    EXPECT_EQ(d.windowTitle(), "Edit list of utility programs");
    Press(d, "Add ...");
    Press(d, "OK");
  });
  script.Answer([](QWidget& d) {
    // The file's name without its extension is proposed.
    auto* text = d.findChild<QComboBox*>(QStringLiteral("TextFeld"));
    EXPECT_EQ(text->currentText(), "disk check");
    text->setEditText("Disk check");
    Press(d, "OK");
  });
  Action(Child<QMenu>(form, "pmMain"), "pmiUtilities").trigger();
  EXPECT_TRUE(script.AllAnswered());
  const QList<QAction*> items = form.UtilitiesMenu().actions();
  ASSERT_EQ(items.size(), own + 2);
  EXPECT_TRUE(items[own]->isSeparator());
  EXPECT_EQ(items[own + 1]->text(), "Disk check");
  EXPECT_EQ(items[own + 1]->objectName(), "miApp00");
  TProgramState other;
  TGlobalSettings again(other);
  again.LoadFromIni(world.settings.IniName);
  EXPECT_EQ(again.AppList, TAppList({{"Disk check", program}}));

  TScript cancel;
  cancel.Answer([](QWidget& d) {
    EXPECT_EQ(d.findChild<QListWidget*>(QStringLiteral("lbApps"))->currentRow(), 0);
    Press(d, "Rename ...");
    Press(d, "Cancel");
  });
  cancel.Answer([](QWidget& d) {
    d.findChild<QComboBox*>(QStringLiteral("TextFeld"))->setEditText("Other");
    Press(d, "OK");
  });
  Action(Child<QMenu>(form, "pmMain"), "pmiUtilities").trigger();
  EXPECT_TRUE(cancel.AllAnswered());
  EXPECT_EQ(form.UtilitiesMenu().actions().size(), own + 2);
  EXPECT_EQ(world.settings.AppList, TAppList({{"Disk check", program}}));
}

}  // namespace
