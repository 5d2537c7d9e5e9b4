// The main window's two schedule pages driven as a user would: a slot made on the page of
// automatic schedules is what the settings file holds after a restart; a scheduled task
// made on the page of scheduled tasks is in the store and has its timer, is listed with
// its details, runs through the service manager, and is deleted with its timer.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QTreeWidget>

#include "app/command_line.h"
#include "app/start_actions.h"
#include "app/system_actions.h"
#include "app/widgets/auto_schedules_page.h"
#include "ui/widgets/file_choice.h"
#include "app/widgets/sched_tasks_page.h"
#include "app/widgets/testing/recorded_jobs.h"
#include "foundation/date_format.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/scratch_dir.h"
#include "winsched/task_names.h"
#include "winsched/task_store.h"
#include "winsched/testing/fake_password_checker.h"
#include "winsched/testing/systemctl_stand_in.h"
#include "winsched/widgets/testing/modal_steps.h"

namespace {

class SchedulePagesTest : public ::testing::Test {
 protected:
  SchedulePagesTest() {
    QDir().mkpath(Tasks());
    QFile(Tasks() + QStringLiteral("a.buj")).open(QIODevice::WriteOnly);
    SetDefaultSettings(state.ProgramSettings, Tasks());
    state.TaskFolder = Tasks();
    state.SettingsFolder = m_root.path() + u'/';
    settings.DefTaskDir = Tasks();
    settings.LoadFromIni(m_root.path() + QStringLiteral("/Korvane.ini"));
    settings.CurrentTask = Tasks() + QStringLiteral("a.buj");
    SetFileChooserForTests([this](const TFileChoice&) { return chosen; });
  }
  ~SchedulePagesTest() override { SetFileChooserForTests({}); }
  QString Tasks() const { return m_root.path() + QStringLiteral("/tasks/"); }

  TScratchDir m_root;
  TProgramState state;
  TGlobalSettings settings{state};
  TCommandLine cmd;
  TRecordedJobs jobs;
  TQuietSystemActions system{stderr};
  TStartActions actions{cmd, state, settings, jobs, system};
  TMainWindowContext context{cmd, state, settings, jobs, system, actions, false, QString(), {}};
  TMessageRoutes routes{[](const QString&) {}};
  TPageServices services{context, routes, [](const std::function<void()>& job) { job(); },
                         [](const QString&) {}, [this] { settings.SaveToIni(); }};
  QStringList chosen;
};

template <class W>
W* Find(QWidget& w, const char* name) {
  W* child = w.findChild<W*>(QString::fromLatin1(name));
  EXPECT_NE(child, nullptr) << name;
  return child;
}

void Choose(QWidget& w, const char* name, int index) {
  auto* combo = Find<QComboBox>(w, name);
  combo->setCurrentIndex(index);
  Q_EMIT combo->activated(index);
}

TEST_F(SchedulePagesTest, SlotMadeOnThePageIsWhatTheSettingsFileHolds) {
  // 2026-03-27 is a Friday; 14:37 has come, so 14:37 is next tomorrow.
  const TDateTime now = ToDateTime(QDate(2026, 3, 27), QTime(14, 37, 20));
  TAutoSchedulesPage page(services, nullptr, [now] { return now; });
  page.show();
  page.ShowAutoBackups(-1);
  auto* list = Find<QTreeWidget>(page, "lvSchedules");
  ASSERT_EQ(list->topLevelItemCount(), 1);
  EXPECT_EQ(list->topLevelItem(0)->text(1), QStringLiteral("No automatic backups configured"));
  chosen = {Tasks() + QStringLiteral("a.buj")};
  Find<QAbstractButton>(page, "sbAuto3")->click();
  Find<QPushButton>(page, "bbLoadAutoTask")->click();
  EXPECT_EQ(Find<QLineEdit>(page, "AutoTaskName")->text(), QStringLiteral("a"));
  Choose(page, "cbAutoStart", static_cast<int>(TAutoStart::asDailyAt));
  EXPECT_EQ(Find<QTimeEdit>(page, "dtpAutoTime")->time(), QTime(14, 37));
  EXPECT_TRUE(page.WaitActive());
  // Declining the question keeps the kind.
  {
    TModalSteps modal({TModalSteps::Press(QStringLiteral("No"))});
    Choose(page, "cbAutoStart", static_cast<int>(TAutoStart::asNone));
  }
  EXPECT_EQ(Find<QComboBox>(page, "cbAutoStart")->currentIndex(),
            static_cast<int>(TAutoStart::asDailyAt));
  EXPECT_EQ(list->topLevelItemCount(), 2);

  TProgramState other;
  SetDefaultSettings(other.ProgramSettings, Tasks());
  TGlobalSettings again(other);
  again.DefTaskDir = Tasks();
  again.LoadFromIni(settings.IniName);
  ASSERT_GE(again.AutoTasks.size(), 3u);
  const TAutoTask& slot = again.AutoTasks[2];
  EXPECT_EQ(slot.TaskPath, Tasks() + QStringLiteral("a.buj"));
  EXPECT_EQ(slot.BuProcess, TAutoStart::asDailyAt);
  EXPECT_EQ(slot.WeekDay, 127u);
  EXPECT_EQ(DateOf(slot.NextTime), QDate(2026, 3, 28));
  EXPECT_EQ(TimeOf(slot.NextTime), QTime(14, 37));
  EXPECT_EQ(slot.AutoEnd, TInteraction::iaDelay);
}

TEST_F(SchedulePagesTest, ScheduledTaskMadeOnThePage) {
  TSystemCtlStandIn systemctl;
  TFakePasswordChecker checker;
  const TTaskStorePaths paths{m_root.path() + QStringLiteral("/store"),
                              m_root.path() + QStringLiteral("/units"),
                              QStringLiteral("/bin/true")};
  TTaskStore store(paths, checker);
  TWinTaskScheduler scheduler(store);
  ASSERT_EQ(scheduler.Init(), 0);
  TSchedTasksPage page(services);
  page.SetScheduler(&scheduler);
  page.show();
  chosen = {Tasks() + QStringLiteral("a.buj")};
  {
    TModalSteps modal({TModalSteps::Press(QStringLiteral("OK")), [](QWidget& w) {
                         auto* next = w.findChild<QPushButton*>(QStringLiteral("btnNext"));
                         for (int i = 0; i < 3 && w.isVisible(); ++i) next->click();
                       }});
    Find<QPushButton>(page, "btnCreateSched")->click();
  }
  EXPECT_EQ(store.TaskNames(QStringLiteral("\\")), QStringList{QStringLiteral("Backup-a")});
  EXPECT_TRUE(QFile::exists(paths.units + u'/' + TaskTimerUnit(QStringLiteral("Backup-a"))));
  auto* list = Find<QTreeWidget>(page, "lvTasks");
  ASSERT_EQ(list->topLevelItemCount(), 1);
  EXPECT_EQ(list->topLevelItem(0)->text(1), QStringLiteral("Not yet run"));
  EXPECT_EQ(Find<QLineEdit>(page, "edBuTask")->text(), QStringLiteral("a.buj"));
  EXPECT_EQ(Find<QLabel>(page, "laTrigger")->text(), QStringLiteral("Backup-a: 1 schedule"));
  EXPECT_TRUE(Find<QPushButton>(page, "btnExpSched")->isEnabled());
  EXPECT_FALSE(Find<QPushButton>(page, "btnNextTrigger")->isEnabled());
  EXPECT_EQ(page.GetSchedIndex(Tasks() + QStringLiteral("a.buj")), 0);
  systemctl.ClearCalls();
  Find<QPushButton>(page, "btbRunWinSched")->click();
  EXPECT_EQ(systemctl.Calls(), QStringList{QStringLiteral("--user start --no-block ") +
                                           TaskServiceUnit(QStringLiteral("Backup-a"))});
  {
    TModalSteps modal({TModalSteps::Press(QStringLiteral("Yes"))});
    Find<QPushButton>(page, "btnDelSched")->click();
  }
  EXPECT_TRUE(store.TaskNames(QStringLiteral("\\")).isEmpty());
  EXPECT_FALSE(QFile::exists(paths.units + u'/' + TaskTimerUnit(QStringLiteral("Backup-a"))));
  EXPECT_EQ(list->topLevelItemCount(), 0);
  EXPECT_FALSE(Find<QPushButton>(page, "btnExpSched")->isEnabled());
}

}  // namespace
