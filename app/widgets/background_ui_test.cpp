// The automatic start on a desktop whose notification area the test starts (trayer on
// the test's own X server): what it says reaches korvane's icon there as balloons
// titled "Korvane", with the program's title as the icon's tip, and nothing while the
// preference on notifications is off; its main window opens from a second start and
// from the icon.
#include "app/widgets/background_ui.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QSystemTrayIcon>

#include "app/command_line.h"
#include "app/main_window_start.h"
#include "app/start_actions.h"
#include "app/task_runs.h"
#include "app/widgets/main_form.h"
#include "app/widgets/resident_windows.h"
#include "app/widgets/testing/tray_area.h"
#include "app/widgets/testing/window_context.h"
#include "app/widgets/tray_host.h"
#include "foundation/program_texts.h"
#include "foundation/testing/fake_logon_sessions.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/scratch_dir.h"
#include "ui/widgets/testing/dialog_driver.h"
#include "ui/widgets/testing/run_script.h"
#include "ui/widgets/tray_indicator.h"

namespace {

// The texts of the balloon windows shown now.
QString ShownBalloons() {
  QString texts;
  for (const QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() &&
        QLatin1String(w->metaObject()->className()) == QLatin1String("QBalloonTip"))
      for (const QLabel* label : w->findChildren<QLabel*>())
        if (!label->text().isEmpty()) texts += label->text() + u'|';  // not the icon's
  return texts;
}

class BackgroundUiTest : public ::testing::Test, protected TTestWindowContext {
 protected:
  BackgroundUiTest() {
    state.SettingsFolder = dir.path() + u'/';
    settings.IniName = dir.path() + QStringLiteral("/Korvane.ini");
    for (int i = 0; i < 16; ++i) settings.AutoTasks.emplace_back(QString(), settings.Clock);
    cmd.UpdateCheck = false;
    start.Wait = [](int) {};
    start.WaitMs = [](int) {};
  }

  TScratchDir dir;
  TTaskRuns& runs = actions.Runs();
  TFakeLogonSessions noSession;
  TResidentDuties duties{state, settings, jobs, system, runs, noSession};
  bool notifications = true;
  TTrayIndicator tray{[this] { return notifications; }};
  TWindowBackgroundUi ui{context, tray, duties};
  TBackgroundStart start{cmd, state, settings, system, runs, duties, &ui};
};

TEST_F(BackgroundUiTest, TheAutomaticStartsBalloonsReachItsIconInTheNotificationArea) {
  TTrayArea area;
  if (!area.Available()) GTEST_SKIP() << "no notification area on this display (trayer on Xvfb)";
  QSignalSpy balloons(&tray, &TTrayIndicator::balloonShown);
  cmd.StayRun = true;
  EXPECT_TRUE(start.Run());
  ASSERT_TRUE(tray.InTaskBar());
  EXPECT_EQ(tray.Icon()->toolTip(), ProgramTitleWithBuild(3));
  ASSERT_EQ(balloons.count(), 2);
  for (const QList<QVariant>& shown : balloons) EXPECT_EQ(shown[0].toString(), "Korvane");
  EXPECT_EQ(balloons[0][1].toString(), "is checking for pending backups!");
  EXPECT_EQ(balloons[1][1].toString(), "will remain active to perform scheduled backups!");
  // The last one is on the screen: with no notification service on the test's own
  // bus, the toolkit draws it beside the icon.
  EXPECT_EQ(ShownBalloons(), "Korvane|will remain active to perform scheduled backups!|");

  notifications = false;
  cmd.StayRun = false;
  EXPECT_FALSE(start.Run());
  EXPECT_EQ(balloons.count(), 2);
  EXPECT_TRUE(tray.InTaskBar());
}

// The background korvane has the main window too: a second plain start shows it on its
// backup page, and closing it without "Keep running in background" ends the program.
TEST_F(BackgroundUiTest, ASecondStartOpensTheMainWindowOfTheBackgroundProgram) {
  cmd.StayRun = true;
  ASSERT_TRUE(start.Run());
  TBuMainForm& form = ui.WindowsForTests().Form();
  EXPECT_FALSE(form.isVisible());
  start.ReceiveHandOver(THandOver{});
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(form.CurrentPage(), TBuMainForm::kBackup);

  int ends = 0;
  duties.OnEndProgram = [&] { ++ends; };
  settings.SysTray = false;
  form.close();
  EXPECT_EQ(ends, 1);
}

// With a notification area the icon opens the window: a left click on the hidden
// window's icon shows the schedules, whose "Control Panel" brings the window up.
TEST_F(BackgroundUiTest, TheIconOfTheBackgroundProgramOpensItsMainWindow) {
  TTrayArea area;
  if (!area.Available()) GTEST_SKIP() << "no notification area on this display (trayer on Xvfb)";
  // A listed task: the backup page shows it instead of offering a new one.
  settings.BackupList = {{dir.path() + QStringLiteral("/daily.buj"), false}};
  TWindowBackgroundUi desk{context, tray, duties};
  TTrayHost* host = desk.WindowsForTests().Tray();
  ASSERT_NE(host, nullptr);
  TAnswerWhen info("ShowInfoDialog",
                   [](QWidget& dialog) { Press(dialog, QStringLiteral("Control Panel")); });
  host->LeftClick();
  EXPECT_TRUE(info.answered);
  EXPECT_TRUE(desk.WindowsForTests().Form().isVisible());
}

}  // namespace
