#include "app/widgets/window_editor_commands.h"

#include <gtest/gtest.h>

#include <QPushButton>

#include "foundation/mem_ini_file.h"
#include "foundation/program_state.h"
#include "platform/testing/scratch_dir.h"
#include "winsched/task_store.h"
#include "winsched/testing/fake_password_checker.h"
#include "winsched/testing/systemctl_stand_in.h"
#include "winsched/widgets/task_schedule_dialog.h"
#include "winsched/widgets/testing/modal_steps.h"
#include "winsched/win_task_scheduler.h"

TEST(WindowEditorCommandsTest, ScheduleFromTheEditorIsReadBackFromTheSettingsFile) {
  TScratchDir dir;
  const QString ini = dir.Path("Korvane.ini");
  // Slot 0 is taken beforehand, so the new schedule has to go to slot 1 and must not overwrite the
  // entry there.
  ASSERT_TRUE(dir.Write("Korvane.ini", "[Config]\nTaskCount=1\n[AutoTask0]\nName=" +
                                           dir.Path("tasks/other.buj").toUtf8() + "\nMode=1\n"));
  TProgramState state;
  TGlobalSettings settings{state};
  ASSERT_TRUE(settings.LoadFromIni(ini));
  const QString task = dir.Path("tasks/Daily files.buj");
  ASSERT_TRUE(dir.Write("tasks/Daily files.buj", "[Global]\n"));
  TWindowEditorCommands commands(settings, nullptr);
  ASSERT_TRUE(commands.AddSchedule(QPoint(), task, true));

  // The first free slot holds the task, in the file as well.
  const TMemIniFile written(ini);
  EXPECT_EQ(written.ReadString("AutoTask1", "Name", QString()), task);
  // A second state and settings object load the file anew, so the match cannot come from values
  // still held in memory by the first.
  TProgramState otherState;
  TGlobalSettings again{otherState};
  again.LoadFromIni(ini);
  EXPECT_EQ(again.AutoTasks[1].TaskPath, task);
  EXPECT_EQ(commands.AutoTasks()[1].TaskPath, task);
}

// The editor's "Task Scheduler" opens the scheduled-task dialog for its task file, and
// "Edit scheduled task" the program's scheduled tasks.
TEST(WindowEditorCommandsTest, ScheduledTaskFromTheEditorRunsItsTaskFile) {
  TScratchDir dir;
  TSystemCtlStandIn systemctl;
  TFakePasswordChecker checker;
  TTaskStore store({dir.Path("store"), dir.Path("units"), QStringLiteral("/bin/true")}, checker);
  TWinTaskScheduler scheduler(store);
  ASSERT_EQ(scheduler.Init(), 0);
  TaskScheduleDialog().InitTaskScheduler(&scheduler);
  ProgramState().TaskFolder = dir.Path("tasks/");
  ASSERT_TRUE(dir.Write("tasks/Daily files.buj", "[Global]\n"));
  TProgramState state;
  TGlobalSettings settings{state};
  TWindowEditorCommands commands(settings, nullptr);
  {
    // The steps must exist before the command is called, because the dialog and the wizard are
    // answered while that call is still running.
    TModalSteps modal({TModalSteps::Press(QStringLiteral("OK")), TModalSteps::FinishWizard()});
    commands.NewScheduledTask(dir.Path("tasks/Daily files.buj"));
    ASSERT_EQ(scheduler.TaskFolder()->TaskCount(), 1) << modal.seen.join(u'\n').toStdString();
  }
  const QString arguments = scheduler.TaskFolder()->Tasks(0).Definition().Actions(0).Arguments();
  // The path is expected in quotes because the file name contains a space: unquoted, "Daily
  // files.buj" would split into two arguments.
  EXPECT_TRUE(arguments.startsWith(u'"' + dir.Path("tasks/Daily files.buj") + u'"'))
      << arguments.toStdString();
  {
    TModalSteps modal;
    commands.EditScheduledTask(dir.Path("tasks/"), QStringLiteral("\"Daily files.buj\""));
    EXPECT_FALSE(modal.seen.isEmpty());
  }
  EXPECT_EQ(scheduler.TaskFolder()->TaskCount(), 1);
  // The dialog is shared and outlives this test, so it must drop its pointer before the local
  // scheduler is destroyed.
  TaskScheduleDialog().InitTaskScheduler(nullptr);
}
