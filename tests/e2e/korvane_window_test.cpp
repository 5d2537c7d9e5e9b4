// korvane on a desktop: a private X server (Xvfb) that only korvane's environment
// names, the progress window found by its title and driven by keys typed with xdotool.
// Without a display, or with one that names no server, the same start runs quiet.
#include "tests/e2e/korvane_desktop.h"


namespace {

class KorvaneWindow : public KorvaneDesktop {
 protected:
  void SetUp() override {
    KorvaneDesktop::SetUp();
    WriteFile(Path("src/a.txt"), QByteArray(300000, 'a'));
    WriteFile(Path("src/b.txt"), "bee\n");
  }
};

TEST_F(KorvaneWindow, StandbyChosenInTheProgressWindowReachesTheSessionManager) {
  const QString display = StartServer();
  if (display.isEmpty()) GTEST_SKIP() << "Xvfb cannot start here";
  const QString task = Task({"Destination=" + Path("dest")}, {Path("src")});
  QProcess korvane;
  StartKorvane(korvane, Desktop(display), {"-force", "-prompt:wait", task});
  const QString window = FindWindow(korvane, display, "=> .*task.buj");
  ASSERT_FALSE(window.isEmpty()) << m_output.toStdString();
  Focus(korvane, display, window);
  // "Standby" by its accelerator, then Enter, which the final state takes as "Done".
  // An accelerator works only once the toolkit has made the focused window the active
  // one, which follows the focus after a while: it is typed a few rounds first.
  for (int round = 0; round < 8 && korvane.state() == QProcess::Running; ++round) {
    XdoTool(display, {"key", "alt+t"});
    korvane.waitForFinished(200);
  }
  while (korvane.state() == QProcess::Running) {
    XdoTool(display, {"key", "Return"});
    korvane.waitForFinished(200);
  }
  EXPECT_EQ(Finish(korvane), 0) << korvane.readAllStandardError().toStdString();
  EXPECT_TRUE(ReadFile(Path("power.log")).contains("Suspend")) << ReadFile(Path("power.log")).toStdString();
  EXPECT_NE(Log().find("standby"), std::string::npos) << Log();
}

TEST_F(KorvaneWindow, WithoutAServerTheSameStartRunsQuiet) {
  const QString task = Task({"Destination=" + Path("dest")}, {Path("src")});
  for (const QString& display : {QString(), QStringLiteral(":97")}) {
    QProcess korvane;
    StartKorvane(korvane, Desktop(display), {"-force", "-prompt:wait", task});
    EXPECT_EQ(Finish(korvane), 0) << display.toStdString() << korvane.readAllStandardError().toStdString();
    EXPECT_NE(Log().find("Status: OK"), std::string::npos) << Log();
  }
}

TEST_F(KorvaneWindow, ShowLogOpensTheViewerWithADisplayAndPrintsWithout) {
  const QString task = Task({"Destination=" + Path("dest")}, {Path("src")});
  QProcess run;
  StartKorvane(run, Desktop(QString()), {"-force", "-prompt:quiet", task});
  ASSERT_EQ(Finish(run), 0);

  QProcess print;
  StartKorvane(print, Desktop(QString()), {"-showlog", task});
  ASSERT_EQ(Finish(print), 0);
  EXPECT_TRUE(print.readAllStandardOutput().contains("Status: OK"));

  const QString display = StartServer();
  if (display.isEmpty()) GTEST_SKIP() << "Xvfb cannot start here";
  QProcess show;
  StartKorvane(show, Desktop(display), {"-showlog", task});
  const QString window = FindWindow(show, display, "Show log file");
  ASSERT_FALSE(window.isEmpty());
  EXPECT_TRUE(show.readAllStandardOutput().isEmpty());  // shown, not printed
  Focus(show, display, window);
  while (show.state() == QProcess::Running) {
    XdoTool(display, {"key", "Escape"});
    show.waitForFinished(200);
  }
  EXPECT_EQ(Finish(show), 0);
}

}  // namespace
