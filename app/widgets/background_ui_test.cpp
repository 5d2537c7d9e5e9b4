// The automatic start on a desktop whose notification area the test starts (trayer on
// the test's own X server): what it says reaches korvane's icon there as balloons
// titled "Korvane", with the program's title as the icon's tip, and nothing while the
// preference on notifications is off.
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
#include "app/widgets/testing/recorded_jobs.h"
#include "app/widgets/testing/tray_area.h"
#include "foundation/program_texts.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/scratch_dir.h"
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

TEST(BackgroundUiTest, TheAutomaticStartsBalloonsReachItsIconInTheNotificationArea) {
  TTrayArea area;
  if (!area.Available()) GTEST_SKIP() << "no notification area on this display (trayer on Xvfb)";
  TScratchDir dir;
  TProgramState state;
  state.SettingsFolder = dir.path() + u'/';
  TGlobalSettings settings{state};
  settings.IniName = dir.path() + QStringLiteral("/Korvane.ini");
  for (int i = 0; i < 16; ++i) settings.AutoTasks.emplace_back(QString(), settings.Clock);
  TCommandLine cmd;
  cmd.UpdateCheck = false;
  TRecordedJobs jobs;
  TQuietSystemActions system{stderr};
  TStartActions actions{cmd, state, settings, jobs, system};
  TMainWindowContext context{cmd, state, settings, jobs, system, actions, false, QString(), {}};
  TTaskRuns runs{state, settings, jobs, system};
  bool notifications = true;
  TTrayIndicator tray{[&] { return notifications; }};
  TWindowBackgroundUi ui(context, tray);
  TBackgroundStart start{cmd, state, settings, jobs, system, runs, nullptr, &ui};
  start.Wait = [](int) {};
  start.WaitMs = [](int) {};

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

}  // namespace
