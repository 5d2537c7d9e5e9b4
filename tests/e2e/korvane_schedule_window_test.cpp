// A scheduled task made in korvane's main window on a desktop of the test's own, driven
// by keys typed with xdotool: the backup page hands its task to the page of scheduled
// tasks, whose wizard registers it; the definition is then in the store and its timer
// among the user's units, and the service manager (a stand-in that records its calls)
// was told to start the timer.
#include <QDirIterator>
#include <QFile>

#include "tests/e2e/korvane_desktop.h"

namespace {

class KorvaneScheduleWindow : public KorvaneDesktop {
 protected:
  // The service manager's stand-in, first on korvane's PATH: it records each call.
  QProcessEnvironment WithServiceManager(QProcessEnvironment env) const {
    const QString bin = Path("bin");
    QDir().mkpath(bin);
    WriteFile(bin + "/systemctl",
              "#!/bin/sh\n"
              "echo \"$*\" >> \"$(dirname \"$0\")/calls.log\"\n"
              "if [ \"$2\" = is-system-running ]; then echo running; fi\n"
              "exit 0\n");
    QFile::setPermissions(bin + "/systemctl",
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    env.insert("PATH", bin + ":" + env.value("PATH"));
    return env;
  }

  // Presses key in the window titled pattern until that window is gone.
  void PressUntilGone(QProcess& korvane, const QString& display, const QString& pattern,
                      const char* key) {
    const QString window = FindWindow(korvane, display, pattern);
    ASSERT_FALSE(window.isEmpty())
        << pattern.toStdString() << korvane.readAllStandardError().toStdString();
    for (int round = 0; round < 300 && korvane.state() == QProcess::Running; ++round) {
      if (XdoTool(display, {"search", "--onlyvisible", "--name", pattern}).isEmpty()) return;
      Focus(korvane, display, window);
      XdoTool(display, {"key", key});
      korvane.waitForFinished(200);
    }
  }
};

TEST_F(KorvaneScheduleWindow, ScheduledTaskMadeInTheMainWindowIsStoredWithItsTimer) {
  const QString display = StartServer();
  if (display.isEmpty()) GTEST_SKIP() << "Xvfb cannot start here";
  WriteFile(Path("src/a.txt"), "a\n");
  const QString task = Task({"Destination=" + Path("dest")}, {Path("src")}, "nightly.buj");
  WriteFile(Path("config/Korvane6/Korvane.ini"),
            ("[MyBackup]\nCount=1\nTask0=" + task + "\n").toUtf8());

  QProcess korvane;
  StartKorvane(korvane, WithServiceManager(Desktop(display)), {});
  const QString main = FindWindow(korvane, display, "Control Panel");
  ASSERT_FALSE(main.isEmpty()) << korvane.readAllStandardError().toStdString();
  // "Task Scheduler" of the backup page; accelerators work once the window is active.
  // A press is repeated only after its dialog had ample time to show: on a loaded machine
  // a second press into a dialog already open typed its letter over the proposed name.
  QString wizard;
  for (int press = 0; press < 30 && wizard.isEmpty() && korvane.state() == QProcess::Running;
       ++press) {
    Focus(korvane, display, main);
    XdoTool(display, {"key", "alt+k"});
    for (int round = 0; round < 50 && wizard.isEmpty() && korvane.state() == QProcess::Running;
         ++round) {
      korvane.waitForFinished(200);
      wizard =
          XdoTool(display, {"search", "--onlyvisible", "--name", "^Backup$"}).section('\n', 0, 0);
    }
  }
  ASSERT_FALSE(wizard.isEmpty()) << korvane.readAllStandardError().toStdString();
  // The proposed name as it is, then "Next" on every page and "Done".
  PressUntilGone(korvane, display, "^Backup$", "Return");
  PressUntilGone(korvane, display, "Scheduled Task Wizard", "Return");

  // The wizard's window goes before the task is registered, and the timer is started
  // last: the service manager's calls are looked at until the start is among them (or
  // korvane has ended); only then are the store and the units complete.
  const QByteArray enable = "--user enable --now korvane-task@Backup\\x2dnightly.timer";
  for (int round = 0; round < 600 && !ReadFile(Path("bin/calls.log")).contains(enable) &&
                      korvane.state() == QProcess::Running;
       ++round)
    korvane.waitForFinished(200);  // a bound against a hang, not a time asked for
  EXPECT_TRUE(ReadFile(Path("bin/calls.log")).contains(enable))
      << ReadFile(Path("bin/calls.log")).toStdString();
  QString stored;
  for (QDirIterator it(Path("config"), {"Backup-nightly.xml"}, QDir::Files,
                       QDirIterator::Subdirectories);
       it.hasNext();)
    stored = it.next();
  ASSERT_FALSE(stored.isEmpty()) << korvane.readAllStandardError().toStdString();
  EXPECT_TRUE(ReadFile(stored).contains("nightly.buj")) << ReadFile(stored).toStdString();
  const QString timer = Path("config/systemd/user/korvane-task@Backup\\x2dnightly.timer");
  EXPECT_TRUE(ReadFile(timer).contains("OnCalendar=")) << ReadFile(timer).toStdString();

  Focus(korvane, display, main);
  while (korvane.state() == QProcess::Running) {
    XdoTool(display, {"key", "Escape"});
    korvane.waitForFinished(200);
  }
  EXPECT_EQ(Finish(korvane), 0);
}

}  // namespace
