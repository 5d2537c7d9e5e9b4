#include "app/widgets/window_editor_commands.h"

#include <gtest/gtest.h>

#include "foundation/mem_ini_file.h"
#include "platform/testing/scratch_dir.h"

TEST(WindowEditorCommandsTest, ScheduleFromTheEditorIsReadBackFromTheSettingsFile) {
  TScratchDir dir;
  const QString ini = dir.Path("Korvane.ini");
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
  TProgramState otherState;
  TGlobalSettings again{otherState};
  again.LoadFromIni(ini);
  EXPECT_EQ(again.AutoTasks[1].TaskPath, task);
  EXPECT_EQ(commands.AutoTasks()[1].TaskPath, task);
}
