// A later start with a backup task while the background korvane of the user runs: the
// start dialog asks what to do. Start backup runs the task in the later start, Edit
// opens it in the editor of the first one, Cancel does nothing; each ends the later
// start with its code. A start with a task while none runs asks the same. Driven on a
// private X server with keys typed by xdotool.
#include <signal.h>

#include "tests/e2e/korvane_desktop.h"

namespace {

class KorvaneStartDialog : public KorvaneDesktop {
 protected:
  void SetUp() override {
    KorvaneDesktop::SetUp();
    WriteFile(Path("src/a.txt"), "alpha\n");
    // The background korvane waits an hour before it looks for due backups, longer than
    // the later starts take; the test ends that wait as the session's end does, by a
    // termination request.
    const QString text = QStringLiteral("[Config]\r\nTaskCount=16\r\nStartup=3600\r\n");
    QByteArray bytes("\xFF\xFE");
    bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    WriteFile(Path("config/Korvane6/Korvane.ini"), bytes);
  }

  // The first visible window of process p whose title matches pattern; empty when p
  // ends first or none shows within rounds tenths of a second (a minute).
  QString WindowOf(QProcess& p, const QString& display, const QString& pattern, int rounds = 600) {
    for (int round = 0; round < rounds && p.state() == QProcess::Running; ++round) {
      const QString id = XdoTool(display, {"search", "--all", "--onlyvisible", "--pid",
                                           QString::number(p.processId()), "--name", pattern})
                             .section('\n', 0, 0);
      if (!id.isEmpty()) return id;
      p.waitForFinished(100);
    }
    return QString();
  }

  // Starts korvane with task, waits for its start dialog and types key into it until
  // the later start ends; its exit code.
  int Answer(const QString& display, const QString& task, const QString& key) {
    QProcess second;
    StartKorvane(second, Desktop(display), {task});
    const QString dialog = WindowOf(second, display, "^Korvane ");
    EXPECT_FALSE(dialog.isEmpty()) << second.readAllStandardError().toStdString();
    Focus(second, display, dialog);
    while (second.state() == QProcess::Running) {
      // After "Start backup" the run's progress window takes the focus and ends with
      // Enter too.
      // A key is typed only into a window of the later start: once its dialog has gone
      // it may still be ending, and a key typed then reached the window the first
      // korvane opened meanwhile (its editor, whose "Save as" then waited for ever).
      const QString shown = WindowOf(second, display, ".");
      if (!shown.isEmpty() && XdoTool(display, {"getwindowfocus"}) != shown)
        XdoTool(display, {"windowfocus", shown});
      if (!shown.isEmpty() && XdoTool(display, {"getwindowfocus"}) == shown)
        XdoTool(display, {"key", key});
      second.waitForFinished(200);
    }
    return Finish(second);
  }
};

TEST_F(KorvaneStartDialog, LaterStartAnswersThroughTheStartDialog) {
  const QString display = StartServer();
  if (display.isEmpty()) GTEST_SKIP() << "Xvfb cannot start here";
  const QString task = Task({"Destination=" + Path("dest"), "DestMode=2"}, {Path("src")}, "t.buj");
  QProcess first;
  StartKorvane(first, Desktop(display), {"-auto", "-noupdate"});
  ASSERT_TRUE(WaitForLock(first)) << first.readAllStandardError().toStdString();

  // Cancel: nothing runs, nothing opens, the later start ends with 0.
  EXPECT_EQ(Answer(display, task, "Escape"), 0);
  EXPECT_FALSE(QFile::exists(Path("dest/a.txt")));
  EXPECT_FALSE(QFile::exists(Path("log.txt")));

  // Start backup: the later start runs the task and ends with its code.
  EXPECT_EQ(Answer(display, task, "Return"), 0);
  EXPECT_EQ(ReadFile(Path("dest/a.txt")), "alpha\n");
  EXPECT_NE(Log().find("Status: OK"), std::string::npos) << Log();

  // Edit: the first korvane opens the task in its editor.
  EXPECT_EQ(Answer(display, task, "alt+e"), 0);
  const QString editor = WindowOf(first, display, "Configure backup task");
  ASSERT_FALSE(editor.isEmpty()) << first.readAllStandardError().toStdString();
  // Esc closes the editor; a termination request then ends the first korvane's wait.
  for (int round = 0;
       round < 100 && !WindowOf(first, display, "Configure backup task", 1).isEmpty(); ++round) {
    Focus(first, display, editor);
    XdoTool(display, {"key", "Escape"});
    first.waitForFinished(500);
  }
  ASSERT_TRUE(WindowOf(first, display, "Configure backup task", 1).isEmpty());
  ASSERT_EQ(first.state(), QProcess::Running) << first.readAllStandardError().toStdString();
  ::kill(static_cast<pid_t>(first.processId()), SIGTERM);
  ASSERT_TRUE(first.waitForFinished(240000));
  EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(first.exitCode(), 0);
  const QByteArray err = first.readAllStandardError();
  EXPECT_TRUE(err.contains("A second start handed over the task " + task.toUtf8()))
      << err.constData();
}

// A start with a backup task and no korvane running asks the same before any window
// shows: Cancel ends it, Start backup runs the task and ends, Control Panel opens the
// main window.
TEST_F(KorvaneStartDialog, AStartWithATaskAsksBeforeTheMainWindowShows) {
  const QString display = StartServer();
  if (display.isEmpty()) GTEST_SKIP() << "Xvfb cannot start here";
  const QString task = Task({"Destination=" + Path("dest"), "DestMode=2"}, {Path("src")}, "t.buj");

  EXPECT_EQ(Answer(display, task, "Escape"), 0);
  EXPECT_FALSE(QFile::exists(Path("dest/a.txt")));

  EXPECT_EQ(Answer(display, task, "Return"), 0);
  EXPECT_EQ(ReadFile(Path("dest/a.txt")), "alpha\n");

  QProcess korvane;
  StartKorvane(korvane, Desktop(display), {task});
  const QString dialog = WindowOf(korvane, display, "^Korvane ");
  ASSERT_FALSE(dialog.isEmpty()) << korvane.readAllStandardError().toStdString();
  Focus(korvane, display, dialog);
  QString main;
  for (int round = 0; round < 50 && main.isEmpty() && korvane.state() == QProcess::Running;
       ++round) {
    XdoTool(display, {"key", "alt+p"});
    korvane.waitForFinished(200);
    main = XdoTool(display, {"search", "--all", "--onlyvisible", "--pid",
                             QString::number(korvane.processId()), "--name", "Control Panel"})
               .section('\n', 0, 0);
  }
  ASSERT_FALSE(main.isEmpty()) << korvane.readAllStandardError().toStdString();
  while (korvane.state() == QProcess::Running) {
    Focus(korvane, display, main);
    XdoTool(display, {"key", "Escape"});
    korvane.waitForFinished(200);
  }
  EXPECT_EQ(Finish(korvane), 0) << korvane.readAllStandardError().toStdString();
}

}  // namespace
