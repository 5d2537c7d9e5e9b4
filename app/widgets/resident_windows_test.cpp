// The windows of a korvane on a desktop without a notification area: closing the main
// window ends the program, and the restore, verify and clean-up dialogs' settings are in
// the settings file by then, written once.
#include "app/widgets/resident_windows.h"

#include <gtest/gtest.h>

#include <QFile>

#include "app/resident_duties.h"
#include "app/widgets/main_form.h"
#include "app/widgets/testing/window_context.h"
#include "foundation/mem_ini_file.h"
#include "foundation/program_state.h"
#include "foundation/testing/fake_logon_sessions.h"
#include "platform/testing/scratch_dir.h"
#include "tools/widgets/restore_dialog.h"

namespace {

class ResidentWindowsTest : public ::testing::Test, protected TTestWindowContext {
 protected:
  ResidentWindowsTest() {
    LoadSettingsIn(dir.path());
    ProgramState().SettingsFileName = settings.IniName;
    duties.OnEndProgram = [this] { ++ends; };
  }

  TScratchDir dir;
  TFakeLogonSessions noSession;
  TResidentDuties duties{state, settings, jobs, system, actions.Runs(), noSession};
  int ends = 0;
};

TEST_F(ResidentWindowsTest, ClosingTheWindowKeepsTheToolDialogsSettingsOnce) {
  TResidentWindows windows(context, duties, nullptr);
  RestoreDialog();  // used before, as the tools page's restore leaves it
  windows.Form().show();
  ASSERT_TRUE(windows.Form().close());
  EXPECT_EQ(ends, 1);
  EXPECT_TRUE(TMemIniFile(settings.IniName).ValueExists("Restore", "Source"));
  // Written once: the dialog going at the program's end writes nothing again.
  ASSERT_TRUE(QFile::remove(settings.IniName));
  FreeRestoreDialog();
  EXPECT_FALSE(QFile::exists(settings.IniName));
}

}  // namespace
