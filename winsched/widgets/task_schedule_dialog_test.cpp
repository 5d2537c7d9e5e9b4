// The scheduled-task dialogs driven as a user would, over a private task store whose
// service manager is the stand-in: what each page writes into the definition and the
// timer, the service manager's own reading of the timer, edit - save - reopen, the
// refused password and the refused service manager, a schedule the pages cannot show,
// and the selection dialog's run and delete.
#include "winsched/widgets/task_schedule_dialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStyle>
#include <QTimeEdit>
#include <QTreeWidget>

#include "foundation/date_format.h"
#include "platform/testing/peer_tool.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/scratch_dir.h"
#include "platform/user_account.h"
#include "ui/msg_dialog_layout.h"
#include "ui/widgets/error_action_dialog.h"
#include "ui/widgets/testing/help_viewer_stub.h"
#include "winsched/task_names.h"
#include "winsched/task_store.h"
#include "winsched/testing/fake_password_checker.h"
#include "winsched/testing/systemctl_stand_in.h"
#include "winsched/testing/time_zone_scope.h"
#include "winsched/widgets/advanced_schedule_dialog.h"
#include "winsched/widgets/select_sched_task_dialog.h"
#include "winsched/widgets/testing/modal_steps.h"

namespace {

template <class W>
W* Find(QWidget& w, const char* name) {
  W* child = w.findChild<W*>(QString::fromLatin1(name));
  EXPECT_NE(child, nullptr) << name;
  return child;
}

void Click(QWidget& w, const char* name) { Find<QAbstractButton>(w, name)->click(); }

QByteArray ReadFile(const QString& file) {
  QFile f(file);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class TaskScheduleDialogTest : public ::testing::Test {
 protected:
  TaskScheduleDialogTest()
      : paths{m_root.path() + QStringLiteral("/store"), m_root.path() + QStringLiteral("/units"),
              QStringLiteral("/bin/true")},
        store(paths, checker),
        scheduler(store) {
    EXPECT_EQ(scheduler.Init(), 0);
    dialog.InitTaskScheduler(&scheduler);
    dialog.SetProgramFile(m_root.path() + QStringLiteral("/bin/korvane"));
    folder = m_root.path() + QStringLiteral("/tasks/");
    QDir().mkpath(folder);
    for (const char* name : {"Daily.buj", "Week end.buj"}) {
      QFile f(folder + QString::fromLatin1(name));
      EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    }
  }

  // A new backup task for Daily.buj, named as proposed, whose wizard runs fill.
  int NewTask(const std::function<void(QWidget&)>& fill, TModalSteps::TStep more = {}) {
    std::deque<TModalSteps::TStep> steps{TModalSteps::Press(QStringLiteral("OK")), fill};
    if (more) steps.push_back(more);
    TModalSteps modal(std::move(steps));
    int nr = 0, trg = 0;
    const int result = dialog.Execute(-1, 0, TKvAction::paBackup, folder,
                                      folder + QStringLiteral("Daily.buj"), {}, nr, trg, false);
    seen = modal.seen;
    taskNr = nr;
    return result;
  }
  TWinTask& Stored(int index = 0) { return scheduler.TaskFolder()->Tasks(index).Definition(); }
  QString TimerText(const QString& name) {
    return QString::fromUtf8(ReadFile(paths.units + u'/' + TaskTimerUnit(name)));
  }

  TScratchDir m_root;
  TSystemCtlStandIn systemctl;
  TFakePasswordChecker checker;
  TTaskStorePaths paths;
  TTaskStore store;
  TWinTaskScheduler scheduler;
  TTaskScheduleDialog dialog;
  QString folder;
  QStringList seen;
  int taskNr = -1;
};

// Walks the wizard to the end: "Next" on every page, then "Done".
void Finish(QWidget& w) {
  auto* next = Find<QPushButton>(w, "btnNext");
  for (int i = 0; i < 3 && w.isVisible(); ++i) next->click();
}

TEST_F(TaskScheduleDialogTest, EachPageWritesTheDefinitionAndTheTimer) {
  ASSERT_EQ(NewTask([](QWidget& w) {
              Find<QComboBox>(w, "cbxPrompt")->setCurrentIndex(2);
              Find<QComboBox>(w, "cbxPriority")->setCurrentIndex(2);
              Click(w, "rbEnd4");
              Find<QLineEdit>(w, "edUserOptions")->setText(QStringLiteral("-nosound"));
              Click(w, "btnNext");
              Click(w, "rbCycle1");
              Find<QSpinBox>(w, "reWeeks")->setValue(2);
              Click(w, "cbDay6");
              Click(w, "cbDay0");
              Find<QTimeEdit>(w, "dtpTimeWeekly")->setTime(QTime(21, 15));
              Finish(w);
            }),
            1);
  ASSERT_EQ(scheduler.TaskFolder()->TaskCount(), 1);
  EXPECT_EQ(scheduler.TaskFolder()->Tasks(taskNr).TaskName(), QStringLiteral("Backup-Daily"));
  TWinTask& task = Stored(taskNr);
  EXPECT_EQ(task.UserData(), QStringLiteral("Backup"));
  ASSERT_EQ(task.IndexOfApp(QStringLiteral("korvane")), 0);
  TTaskDialogValues values;
  values.TaskFolder = folder;
  ParseTaskArguments(task.Actions(0).Arguments(), values);
  EXPECT_EQ(values.Tasks, QStringLiteral("Daily.buj"));
  EXPECT_EQ(values.Prompt, 2);
  EXPECT_EQ(values.Priority, 2);
  EXPECT_EQ(values.EndAction, 4);
  EXPECT_EQ(values.UserOptions.trimmed(), QStringLiteral("-nosound"));
  ASSERT_EQ(task.TriggerCount(), 1);
  EXPECT_EQ(task.Triggers(0).TriggerType(), TWinTaskTriggerType::ttWeekly);
  EXPECT_EQ(task.Triggers(0).WeeksInterval(), 2);
  EXPECT_EQ(task.Triggers(0).DaysOfWeek(), 1);  // Sunday alone
  EXPECT_EQ(TimeOf(task.Triggers(0).StartTime()), QTime(21, 15));
  // The timer starts the task on Sundays at that time (every week: the runner skips
  // the weeks between), and the service manager was told.
  EXPECT_TRUE(TimerText(QStringLiteral("Backup-Daily"))
                  .contains(QStringLiteral("OnCalendar=Sun *-*-* 21:15:00")))
      << TimerText(QStringLiteral("Backup-Daily")).toStdString();
  EXPECT_TRUE(systemctl.Calls().contains(QStringLiteral("--user enable --now ") +
                                         TaskTimerUnit(QStringLiteral("Backup-Daily"))));
}

// A one-time start after the change to summer time: the service manager's next elapse
// of the timer is the moment the dialog showed, in the zone's new offset.
TEST_F(TaskScheduleDialogTest, TimerElapsesWhenTheDialogSaid) {
  const TTimeZoneScope zone("Europe/Berlin");
  ASSERT_EQ(NewTask([](QWidget& w) {
              Click(w, "btnNext");
              Click(w, "rbCycle3");
              Find<QDateEdit>(w, "dtpDateOnce")->setDate(QDate(2027, 3, 28));
              Find<QTimeEdit>(w, "dtpTimeOnce")->setTime(QTime(3, 30));
              Finish(w);
            }),
            1);
  const QString timer = TimerText(QStringLiteral("Backup-Daily"));
  const QRegularExpressionMatch calendar =
      QRegularExpression(QStringLiteral("OnCalendar=(.*)\n")).match(timer);
  ASSERT_TRUE(calendar.hasMatch()) << timer.toStdString();
  const TToolResult r = RunTool(QStringLiteral("systemd-analyze"),
                                {QStringLiteral("calendar"), calendar.captured(1)});
  ASSERT_TRUE(r.ok()) << r.err.constData();
  EXPECT_TRUE(r.out.contains("(in UTC): Sun 2027-03-28 01:30:00 UTC")) << r.out.constData();
  const TDateTime next = scheduler.TaskFolder()->Tasks(0).NextRunTime();
  EXPECT_EQ(QDateTime(DateOf(next), TimeOf(next)).toUTC(),
            QDateTime(QDate(2027, 3, 28), QTime(1, 30), Qt::UTC));
}

// Edit - save - reopen: the pages show what was saved, and a change of kind replaces
// the trigger.
TEST_F(TaskScheduleDialogTest, EditSaveReopen) {
  ASSERT_EQ(NewTask([](QWidget& w) {
              Find<QComboBox>(w, "cbLog")->setCurrentIndex(3);
              Click(w, "cbParallel");
              Click(w, "btnNext");
              Click(w, "rbCycle0");
              Click(w, "rbEveryDays");
              Find<QSpinBox>(w, "reDays")->setValue(4);
              Click(w, "btnNext");
              Find<QLineEdit>(w, "leDesc")->setText(QStringLiteral("Nightly"));
              Finish(w);
            }),
            1);
  int days = 0, logMode = 0;
  bool parallel = false;
  QString desc, title;
  {
    TModalSteps modal({[&](QWidget& w) {
      title = w.windowTitle();
      logMode = Find<QComboBox>(w, "cbLog")->currentIndex();
      parallel = Find<QCheckBox>(w, "cbParallel")->isChecked();
      Click(w, "btnNext");
      days = Find<QSpinBox>(w, "reDays")->value();
      Click(w, "rbCycle2");
      Click(w, "rbMonthOn");
      Click(w, "btnNext");
      desc = Find<QLineEdit>(w, "leDesc")->text();
      Finish(w);
    }});
    int nr = 0, trg = 0;
    ASSERT_EQ(dialog.Execute(1, 0, TKvAction::paBackup, folder, {}, {}, nr, trg, false), 1);
    EXPECT_EQ(trg, 0);
  }
  EXPECT_EQ(title, QStringLiteral("Scheduled Task Wizard (Backup)"));
  EXPECT_EQ(days, 4);
  EXPECT_EQ(logMode, 3);
  EXPECT_TRUE(parallel);
  EXPECT_EQ(desc, QStringLiteral("Nightly"));
  ASSERT_EQ(Stored().TriggerCount(), 1);
  EXPECT_EQ(Stored().Triggers(0).TriggerType(), TWinTaskTriggerType::ttMonthlyDow);
  EXPECT_EQ(Stored().Description(), QStringLiteral("Nightly"));
}

// A wrong password is refused with the retry result; the repeated call shows what was
// entered; the right one registers the task, and the password is in no file.
TEST_F(TaskScheduleDialogTest, PasswordIsCheckedAndNeverStored) {
  const auto account = [](const QString& pwd) {
    return [pwd](QWidget& w) {
      if (Find<QLineEdit>(w, "edTasks")->isVisible()) {
        Find<QComboBox>(w, "cbxPrompt")->setCurrentIndex(4);
        Click(w, "btnNext");
        Click(w, "btnNext");
      }
      Click(w, "rbWithPassword");
      Find<QLineEdit>(w, "edUser")->setText(EffectiveUserName());
      Find<QLineEdit>(w, "edPwd")->setText(pwd);
      Click(w, "btnNext");
    };
  };
  EXPECT_EQ(NewTask(account(QStringLiteral("wrong")), TModalSteps::Press(QStringLiteral("OK"))),
            kScheduleRetry);
  ASSERT_EQ(seen.size(), 3);
  EXPECT_TRUE(seen[2].contains(QStringLiteral("Could not create or modify scheduled task!")))
      << seen[2].toStdString();
  int prompt = -1;
  TModalSteps modal({TModalSteps::Press(QStringLiteral("OK")), [&](QWidget& w) {
                       prompt = Find<QComboBox>(w, "cbxPrompt")->currentIndex();
                       Click(w, "btnNext");
                       Click(w, "btnNext");
                       account(checker.right)(w);
                     }});
  int nr = 0, trg = 0;
  ASSERT_EQ(dialog.Execute(-1, 0, TKvAction::paBackup, folder, folder + QStringLiteral("Daily.buj"),
                           {}, nr, trg, true),
            1);
  EXPECT_EQ(prompt, 4);
  EXPECT_EQ(Stored().LogonType(), TLogonType::ltPassword);
  for (QDirIterator it(m_root.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
       it.hasNext();)
    EXPECT_FALSE(ReadFile(it.next()).contains(checker.right.toUtf8()))
        << it.filePath().toStdString();
}

// A name that cannot be a task name is refused and asked again; a refusal of the
// service manager is shown with its message and leaves no task.
TEST_F(TaskScheduleDialogTest, RefusedNameAndRefusedServiceManager) {
  systemctl.SetOffline(true);
  TModalSteps modal({[](QWidget& w) {
                       Find<QLineEdit>(w, "TextFeld")->setText(QStringLiteral("Backup:1"));
                       TModalSteps::Press(QStringLiteral("OK"))(w);
                     },
                     TModalSteps::Press(QStringLiteral("OK")),
                     [](QWidget& w) {
                       Find<QLineEdit>(w, "TextFeld")->setText(QStringLiteral("Backup 1"));
                       TModalSteps::Press(QStringLiteral("OK"))(w);
                     },
                     Finish, TModalSteps::Press(QStringLiteral("OK"))});
  int nr = 0, trg = 0;
  EXPECT_EQ(dialog.Execute(-1, 0, TKvAction::paBackup, folder, folder + QStringLiteral("Daily.buj"),
                           {}, nr, trg, false),
            2);
  ASSERT_GE(modal.seen.size(), 5);
  EXPECT_TRUE(modal.seen[1].contains(QStringLiteral("contains invalid characters")))
      << modal.seen[1].toStdString();
  EXPECT_TRUE(modal.seen[4].contains(QStringLiteral("not running"))) << modal.seen[4].toStdString();
  systemctl.SetOffline(false);
  EXPECT_TRUE(store.TaskNames(QStringLiteral("\\")).isEmpty());
  EXPECT_TRUE(QDir(paths.units).entryList({QStringLiteral("*.timer")}).isEmpty());
}

// A schedule of a kind the pages cannot show (here: at boot) is not opened: the user is
// told to replace it, and the task stays as it was.
TEST_F(TaskScheduleDialogTest, AScheduleOfAnUnknownKindIsLeftAsItIs) {
  TWinTask task(std::make_shared<TDefinitionData>());
  task.NewAction(TWinTaskActionType::taExec)
      .SetPath(m_root.path() + QStringLiteral("/bin/korvane"));
  task.NewTrigger(TWinTaskTriggerType::ttBoot);
  ASSERT_EQ(scheduler.TaskFolder()->RegisterTask(QStringLiteral("At boot"), task, {}, {}), 0);
  TModalSteps modal({TModalSteps::Press(QStringLiteral("OK"))});
  int nr = 0, trg = 0;
  EXPECT_EQ(dialog.Execute(1, 0, TKvAction::paBackup, folder, {}, {}, nr, trg, false), 2);
  ASSERT_EQ(modal.seen.size(), 1);
  EXPECT_TRUE(
      modal.seen[0].contains(QStringLiteral("is not supported by Korvane.")) &&
      modal.seen[0].contains(QStringLiteral("Please delete this schedule and add a new one!")))
      << modal.seen[0].toStdString();
  ASSERT_EQ(Stored().TriggerCount(), 1);
  EXPECT_EQ(Stored().Triggers(0).TriggerType(), TWinTaskTriggerType::ttBoot);
}

// The selection lists the tasks that start this program only, runs one (the service
// manager starts its service) and deletes it with its timer; deleting the last closes.
TEST_F(TaskScheduleDialogTest, SelectionListsRunsAndDeletes) {
  ASSERT_EQ(NewTask(Finish), 1);
  TWinTask other(std::make_shared<TDefinitionData>());
  other.NewAction(TWinTaskActionType::taExec).SetPath(QStringLiteral("/usr/bin/other"));
  other.NewTrigger(TWinTaskTriggerType::ttDaily);
  store.RegisterTask(QStringLiteral("\\"), QStringLiteral("Other"), other.XmlText(),
                     TLogonType::ltToken, {}, {});
  systemctl.ClearCalls();
  TSelectSchedTaskDialog select;
  ASSERT_EQ(select.prepare(QStringLiteral("Backup"), scheduler, QStringLiteral("korvane")), 1);
  auto* list = Find<QTreeWidget>(select, "lvTasks");
  EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("Backup-Daily"));
  EXPECT_EQ(list->topLevelItem(0)->text(2), QStringLiteral("Not yet run"));
  EXPECT_EQ(Find<QListWidget>(select, "lbTriggers")->count(), 1);
  EXPECT_TRUE(
      Find<QLineEdit>(select, "edApplication")->text().endsWith(QStringLiteral("/bin/korvane")));
  {
    TModalSteps modal({TModalSteps::Press(QStringLiteral("Yes"))});
    Click(select, "btbRun");
  }
  EXPECT_EQ(systemctl.Calls(), QStringList{QStringLiteral("--user start --no-block ") +
                                           TaskServiceUnit(QStringLiteral("Backup-Daily"))});
  TModalSteps modal({TModalSteps::Press(QStringLiteral("Yes"))});
  int index = -1, trg = -1;
  QTimer::singleShot(0, &select, [&] { Click(select, "btnDelete"); });
  EXPECT_EQ(
      select.Execute(QStringLiteral("Backup"), scheduler, QStringLiteral("korvane"), index, trg),
      mrYes);
  EXPECT_EQ(store.TaskNames(QStringLiteral("\\")), QStringList{QStringLiteral("Other")});
  EXPECT_FALSE(QFile::exists(paths.units + u'/' + TaskTimerUnit(QStringLiteral("Backup-Daily"))));
  EXPECT_FALSE(QFile::exists(paths.store + QStringLiteral("/Backup-Daily.xml")));
  // No task of this program left: nothing is shown.
  EXPECT_EQ(
      select.Execute(QStringLiteral("Backup"), scheduler, QStringLiteral("korvane"), index, trg),
      mrNo);
}

// The details show a long program path and command line shortened to their fields'
// width, from the first showing on, with the whole text as the tool tip, and whole
// again, without a tool tip, once the window is wide.
TEST_F(TaskScheduleDialogTest, SelectionShortensLongDetailsToTheirFields) {
  const QString program =
      QStringLiteral("/opt/") + QString(60, u'x') + QStringLiteral("/bin/korvane");
  const QString arguments = QStringLiteral("-force \"/home/anna/Documents/Korvane/") +
                            QString(40, u'y') + QStringLiteral("/journey.buj\" -startapp:1");
  TWinTask task(std::make_shared<TDefinitionData>());
  TWinTaskAction& action = task.NewAction(TWinTaskActionType::taExec);
  action.SetPath(program);
  action.SetArguments(arguments);
  task.NewTrigger(TWinTaskTriggerType::ttDaily);
  store.RegisterTask(QStringLiteral("\\"), QStringLiteral("Long"), task.XmlText(),
                     TLogonType::ltToken, {}, {});
  TSelectSchedTaskDialog select;
  ASSERT_EQ(select.prepare(QStringLiteral("Backup"), scheduler, QStringLiteral("korvane")), 1);
  select.show();
  QCoreApplication::processEvents();
  auto* parameters = Find<QLineEdit>(select, "edParameters");
  EXPECT_TRUE(parameters->text().contains(QStringLiteral("...")))
      << parameters->text().toStdString();
  EXPECT_LE(parameters->fontMetrics().horizontalAdvance(parameters->text()),
            parameters->contentsRect().width());
  EXPECT_EQ(parameters->toolTip(), arguments);
  auto* application = Find<QLineEdit>(select, "edApplication");
  select.resize(700, select.height());
  QCoreApplication::processEvents();
  EXPECT_TRUE(application->text().contains(QStringLiteral("/.../")))
      << application->text().toStdString();
  EXPECT_TRUE(application->text().endsWith(QStringLiteral("/korvane")));
  EXPECT_EQ(application->toolTip(), program);
  select.resize(2000, select.height());
  QCoreApplication::processEvents();
  EXPECT_EQ(application->text(), program);
  EXPECT_TRUE(application->toolTip().isEmpty());
}

// The list's columns fit their headings and values: a long task name and the never-run
// task's last-run text are shown whole, not cut to a fixed width.
TEST_F(TaskScheduleDialogTest, SelectionColumnsFitTheirTexts) {
  TWinTask task(std::make_shared<TDefinitionData>());
  task.NewAction(TWinTaskActionType::taExec).SetPath(QStringLiteral("/usr/bin/korvane"));
  task.NewTrigger(TWinTaskTriggerType::ttDaily);
  const QString name = QStringLiteral("Backup-") + QString(40, u'W');
  store.RegisterTask(QStringLiteral("\\"), name, task.XmlText(), TLogonType::ltToken, {}, {});
  TSelectSchedTaskDialog select;
  ASSERT_EQ(select.prepare(QStringLiteral("Backup"), scheduler, QStringLiteral("korvane")), 1);
  select.show();
  QCoreApplication::processEvents();
  auto* list = Find<QTreeWidget>(select, "lvTasks");
  const QTreeWidgetItem* item = list->topLevelItem(0);
  for (int c = 0; c + 1 < list->columnCount(); ++c) {
    SCOPED_TRACE(c);
    const int text =
        list->fontMetrics().horizontalAdvance(item->text(c)) +
        (item->icon(c).isNull() ? 0 : list->style()->pixelMetric(QStyle::PM_SmallIconSize));
    EXPECT_GE(list->columnWidth(c), text);
    EXPECT_GE(list->columnWidth(c), list->header()->sectionSizeHint(c));
  }
}

// F1 in the selection of scheduled tasks opens its part of the scheduling page of the help.
TEST(SelectSchedTaskDialog, HelpKeyOpensItsPage) {
  const THelpViewerStub viewer({"kv-sched.html"});
  TSelectSchedTaskDialog select;
  EXPECT_EQ(viewer.HelpOpenedBy(select), viewer.AddressOf("kv-sched.html#tasks"));
}

TEST(AdvancedScheduleDialog, ShowsUnitsAndWritesBack) {
  TAdvancedScheduleDialog dialog;
  TAdvancedSettings s;
  s.RepeatTask = true;
  s.MinutesInterval = 90;
  s.MinutesDuration = 120;
  s.UseLimit = true;
  s.MinutesLimit = 10090;
  s.WakeUp = true;
  dialog.prepare(s, QDate(2028, 5, 1));
  EXPECT_EQ(Find<QSpinBox>(dialog, "edInterval")->value(), 90);
  EXPECT_EQ(Find<QComboBox>(dialog, "cbxIntervalUnit")->currentIndex(), 1);
  EXPECT_EQ(Find<QSpinBox>(dialog, "edDuration")->value(), 2);
  EXPECT_EQ(Find<QSpinBox>(dialog, "edLimit")->value(), 7);
  EXPECT_FALSE(Find<QDateEdit>(dialog, "dtpEndDate")->isEnabled());
  EXPECT_EQ(Find<QDateEdit>(dialog, "dtpEndDate")->date(),
            QDate(2029, 5, 2));  // from a leap year: 366 days
  // What the timers cannot do is shown disabled with its reason.
  EXPECT_FALSE(Find<QCheckBox>(dialog, "cbWakeUp")->isEnabled());
  EXPECT_FALSE(Find<QCheckBox>(dialog, "cbWakeUp")->toolTip().isEmpty());
  Click(dialog, "cbExpire");
  Find<QTimeEdit>(dialog, "dtpEndTime")->setTime(QTime(12, 34, 56));
  Click(dialog, "cbRepeat");
  const TAdvancedSettings out = dialog.Settings();
  EXPECT_FALSE(out.RepeatTask);
  EXPECT_EQ(out.MinutesLimit, 10080);
  EXPECT_EQ(out.EndDate.time(), QTime(12, 34));
  EXPECT_TRUE(out.WakeUp);  // kept as the task had it
}

TEST(ErrorActionDialog, MaskOfTheBoxes) {
  TErrorActionDialog dialog;
  dialog.prepare(DefaultPos, QStringLiteral("Shutdown"), 0x25);
  EXPECT_EQ(dialog.Mask(), 5);
  Click(dialog, "cbError0");
  Click(dialog, "cbError2");
  EXPECT_EQ(dialog.Mask(), 0);
  EXPECT_TRUE(Find<QGroupBox>(dialog, "gbErrors")->title().contains(QStringLiteral("Shutdown")));
}

}  // namespace
