// kvmon's window and notification-area icon on a desktop of the test's own, with a
// notification area (trayer) the test starts, driven by keys and clicks through
// xdotool: a folder and its task set in the window are monitored from the icon, whose
// menu shows the information and stops monitoring; the settings written at the end are
// what the next start monitors with.
#include <sys/stat.h>

#include "tests/e2e/companion_desktop.h"

namespace {

// The titles of kvmon's window and of its information window, which name the version
// (the icon's window does not).
constexpr const char kWindow[] = "File change monitor for Korvane \\(";
constexpr const char kFolders[] = "Select directory to be watched";

class KvMonWindow : public CompanionDesktop {
 protected:
  void TearDown() override { StopServer(); }

  // The inotify watches that process pid holds on folder.
  static int WatchesOn(qint64 pid, const QString& folder) {
    struct stat st {};
    if (::stat(QFile::encodeName(folder).constData(), &st) != 0) return -1;
    const QByteArray inode = "ino:" + QByteArray::number(qulonglong(st.st_ino), 16) + ' ';
    const QString proc = QStringLiteral("/proc/%1/").arg(pid);
    int watches = 0;
    for (const QString& fd : QDir(proc + "fd").entryList(QDir::System | QDir::NoDotAndDotDot))
      if (QFile::symLinkTarget(proc + "fd/" + fd).contains("inotify"))
        for (const QByteArray& line : ReadFile(proc + "fdinfo/" + fd).split('\n'))
          watches += line.startsWith("inotify wd:") && line.contains(inode) ? 1 : 0;
    return watches;
  }

  // Writes new files into the watched folder until the stand-in korvane has run count
  // times (the first may come before the watch exists); false when kvmon ended first
  // or korvane was not started after many changes.
  bool ChangeUntil(QProcess& mon, int count) {
    for (int i = 0; i < 600 && mon.state() == QProcess::Running; ++i) {
      if (Runs().size() >= count) return true;
      WriteFile(Path("watched/new%1.txt").arg(i), "x");
      mon.waitForFinished(200);
    }
    return false;
  }

  // Opens the icon's menu and chooses its entry at position (from 1) by keys.
  void ChooseFromIconMenu(QProcess& mon, const QString& display, const QString& icon,
                          int position) {
    XdoTool(display, {"mousemove", "--window", icon, "6", "6", "click", "3"});
    mon.waitForFinished(500);
    QStringList keys;
    for (int i = 0; i < position; ++i) keys << "Down";
    Keys(mon, display, keys + QStringList{"Return"});
  }
};

TEST_F(KvMonWindow, AFolderSetInTheWindowIsMonitoredFromTheIconAndStoppedByItsMenu) {
  const QString display = StartServer();
  if (display.isEmpty()) GTEST_SKIP() << "Xvfb cannot start here";
  if (!StartTrayArea(display)) GTEST_SKIP() << "no notification area (trayer) here";
  const QString program = PlaceProgram(QStringLiteral(KVMON_EXE));
  QDir().mkpath(Path("watched"));
  WriteFile(Path("tasks/docs.buj"), "[Global]\n");
  const QString ini = SettingsFile("kvmon.ini");

  QProcess mon;
  StartOn(mon, program, display);
  const QString window = FindWindow(mon, display, kWindow);
  ASSERT_FALSE(window.isEmpty()) << mon.readAllStandardError().toStdString();
  // The title names the program and its version once, with nothing added to it.
  const QString title = XdoTool(display, {"getwindowname", window});
  EXPECT_TRUE(
      QRegularExpression("^File change monitor for Korvane \\([^)]*\\)$").match(title).hasMatch())
      << title.toStdString();
  Focus(mon, display, window);
  // "Add directory" asks for the folder in the folder dialog.
  Keys(mon, display, {"alt+a"});
  const QString folders = FindWindow(mon, display, kFolders);
  ASSERT_FALSE(folders.isEmpty());
  Focus(mon, display, folders);
  Keys(mon, display, {"alt+d", "ctrl+a"});
  Type(mon, display, Path("watched"));
  Keys(mon, display, {"Return"});
  // Keys pressed while the modal folder dialog is still up would be dropped by the
  // window it blocks: the dialog must be gone first.
  for (int round = 0; round < 300 && mon.state() == QProcess::Running &&
                      !XdoTool(display, {"search", "--onlyvisible", "--name", kFolders}).isEmpty();
       ++round)
    mon.waitForFinished(100);
  Focus(mon, display, window);
  // Its task, an interval of 5 seconds, kept running in the notification area.
  Keys(mon, display, {"alt+b", "ctrl+a"});
  Type(mon, display, Path("tasks/docs.buj"));
  Keys(mon, display, {"alt+v", "ctrl+a"});
  Type(mon, display, "5");
  Keys(mon, display, {"alt+r", "alt+s"});  // "Start": the window goes to the icon

  const QString icon = TrayIcon(mon, display);
  ASSERT_FALSE(icon.isEmpty()) << mon.readAllStandardError().toStdString();
  ASSERT_TRUE(ChangeUntil(mon, 1)) << mon.readAllStandardError().toStdString();
  EXPECT_EQ(Runs().value(0).mid(0, 3),
            (QStringList{Path("tasks/docs.buj"), "-startapp:kvmon", "-force"}));
  EXPECT_EQ(WatchesOn(mon.processId(), Path("watched")), 1);

  // A click on the icon shows what is monitored; Esc closes that window.
  XdoTool(display, {"mousemove", "--window", icon, "6", "6", "click", "1"});
  QString info;
  for (int round = 0; round < 300 && info.isEmpty() && mon.state() == QProcess::Running; ++round) {
    info = XdoTool(display, {"search", "--onlyvisible", "--name", kWindow}).section('\n', 0, 0);
    mon.waitForFinished(100);
  }
  ASSERT_FALSE(info.isEmpty()) << "the click on the icon showed nothing";
  Focus(mon, display, info);
  for (int i = 0;
       i < 40 && !XdoTool(display, {"search", "--onlyvisible", "--name", kWindow}).isEmpty(); ++i)
    Keys(mon, display, {"Escape"});
  EXPECT_TRUE(XdoTool(display, {"search", "--onlyvisible", "--name", kWindow}).isEmpty());

  // The menu's second entry stops monitoring: the watches are gone.
  ChooseFromIconMenu(mon, display, icon, 2);
  for (int i = 0; i < 100 && WatchesOn(mon.processId(), Path("watched")) > 0; ++i)
    mon.waitForFinished(100);
  EXPECT_EQ(WatchesOn(mon.processId(), Path("watched")), 0);
  // "Quit monitoring" ends kvmon, which has written its settings.
  ChooseFromIconMenu(mon, display, icon, 4);
  EXPECT_EQ(Finish(mon), 0) << mon.readAllStandardError().toStdString();
  ExpectKeys(Settings(ini),
             {"Config.Count=1", "Config.Interval=5", "Config.SysTray=1",
              "Monitor00.Directory=" + Path("watched/"),  // as the folder dialog gives it
              "Monitor00.BackupTask=" + Path("tasks/docs.buj")});

  // The next start monitors what the settings keep: "Start" alone backs up a change.
  QProcess again;
  StartOn(again, program, display);
  const QString second = FindWindow(again, display, kWindow);
  ASSERT_FALSE(second.isEmpty()) << again.readAllStandardError().toStdString();
  Focus(again, display, second);
  Keys(again, display, {"alt+r", "alt+s"});  // in the window this time
  ASSERT_TRUE(ChangeUntil(again, 2)) << again.readAllStandardError().toStdString();
  Keys(again, display, {"alt+p", "alt+q"});
  EXPECT_EQ(Finish(again), 0) << again.readAllStandardError().toStdString();
  EXPECT_TRUE(Settings(ini).contains("Config.SysTray=0")) << Settings(ini).join('\n').toStdString();
}

}  // namespace
