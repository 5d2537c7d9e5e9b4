#include "app/app_editor_host.h"

#include <gtest/gtest.h>

#include "app/task_list_rules.h"
#include "foundation/date_format.h"

namespace {

const TDateTime kNow = ToDateTime(QDate(2026, 12, 14), QTime(10, 0));

// A schedule the new-task wizard fills takes effect at once: closing the window right
// after it writes the autostart entry, and a timed schedule keeps the program in the
// notification area, without a reload of the settings in between.
TEST(AppEditorHostTest, AWizardScheduleSetsTheFlagsAtOnce) {
  struct Case {
    TAutoStart mode;
    bool wait, logOff;
  };
  for (const Case& c :
       {Case{TAutoStart::asLogon, false, false}, Case{TAutoStart::asDailyAt, true, false},
        Case{TAutoStart::asWeekDay, true, true}}) {
    TProgramState state;
    TGlobalSettings settings(state);
    for (int i = 0; i < kScheduleSlotCount; ++i)
      settings.AutoTasks.emplace_back(QString(), [] { return kNow; });
    QStringList history;
    TAppEditorHost host(settings, history);
    TNewTaskAnswers answers;
    answers.NewTaskName = QStringLiteral("/tasks/new.buj");
    answers.AutoNr = host.GetFreeAutoTask();
    answers.AutoMode = static_cast<int>(c.mode);
    host.SetAutoTask(answers);
    const int mode = static_cast<int>(c.mode);
    EXPECT_TRUE(settings.AutoActive) << mode;
    EXPECT_EQ(settings.WaitActive, c.wait) << mode;
    EXPECT_EQ(settings.LogOffActive, c.logOff) << mode;
    EXPECT_EQ(settings.SysTray, c.wait) << mode;
    EXPECT_TRUE(host.ScheduleSet());
  }
}

// A task the editor saves under a new name joins the main window's list once, by the
// name the window's own additions give it: a task of the task folder by its name there,
// another by its full path. The window then puts its new task on top.
TEST(AppEditorHostTest, ASavedTaskJoinsTheListOnceByItsListName) {
  TProgramState state;
  TGlobalSettings settings(state);
  settings.DefTaskDir = QStringLiteral("/tasks/");
  settings.BackupList = {{QStringLiteral("old.buj"), false}};
  QStringList history;
  TAppEditorHost host(settings, history);
  host.AddBackupTask(QStringLiteral("/tasks/new.buj"));
  host.AddBackupTask(QStringLiteral("/tasks/new.buj"));
  host.AddBackupTask(QStringLiteral("/elsewhere/b.buj"));
  AddTaskToList(settings.BackupList, TaskListName("/tasks/new.buj", host.TaskFolder()), -1);
  QStringList names;
  for (const TTaskListEntry& entry : settings.BackupList) names << entry.name;
  EXPECT_EQ(names, (QStringList{"new.buj", "old.buj", "/elsewhere/b.buj"}));
}

}  // namespace
