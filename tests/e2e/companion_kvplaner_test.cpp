// kvplaner's window on a desktop of the test's own, driven by keys typed with xdotool: a
// schedule made in the editor is written when the window closes, a second start shows
// it and keeps it beside one added then, and a start by name without a desktop runs
// the step of the schedule made in the window.
#include <QThread>

#include "tests/e2e/companion_desktop.h"

namespace {

class KvPlanerWindow : public CompanionDesktop {
 protected:
  // Opens the window, gives it the focus and types keys into it, the text of each
  // field after its accelerator; then Esc closes the window.
  void EditAndClose(const QString& display, const QList<QStringList>& steps) {
    QProcess planer;
    StartOn(planer, m_program, display);
    const QString window = FindWindow(planer, display, "Configure backup schedules");
    ASSERT_FALSE(window.isEmpty()) << planer.readAllStandardError().toStdString();
    // The title names the program and its version once, with nothing added to it.
    const QString title = XdoTool(display, {"getwindowname", window});
    EXPECT_TRUE(
        QRegularExpression("^Configure backup schedules \\([^)]*\\)$").match(title).hasMatch())
        << title.toStdString();
    Focus(planer, display, window);
    for (const QStringList& step : steps) {
      Keys(planer, display, step.mid(0, 1));
      if (step.size() > 1) {
        Keys(planer, display, {"ctrl+a"});
        Type(planer, display, step[1]);
      }
    }
    while (planer.state() == QProcess::Running) Keys(planer, display, {"Escape"});
    EXPECT_EQ(Finish(planer), 0) << planer.readAllStandardError().toStdString();
  }

  QString m_program;
};

TEST_F(KvPlanerWindow, SchedulesMadeInTheWindowAreKeptAcrossAStartAndRunByName) {
  const QString display = StartServer();
  if (display.isEmpty()) GTEST_SKIP() << "Xvfb cannot start here";
  m_program = PlaceProgram(QStringLiteral(KVPLANER_EXE));
  WriteFile(Path("tasks/docs.buj"), "[Global]\n");
  WriteFile(Path("tasks/mail.buj"), "[Global]\n");
  const QString ini = SettingsFile("kvplaner.ini");

  // A weekly schedule of three cycles, differential ("Differential" is the first mode).
  EditAndClose(display, {{"alt+n", "Weekly docs"},
                         {"alt+b", Path("tasks/docs.buj")},
                         {"alt+y", "3"},
                         {"alt+m"},
                         {"Up"},
                         {"alt+a"}});
  ExpectKeys(Settings(ini),
             {"Config.Count=1", "Sched00.Name=Weekly docs",
              "Sched00.Task=" + Path("tasks/docs.buj"), "Sched00.Cycles=3", "Sched00.Steps=7",
              "Sched00.FirstDay=1", "Sched00.Differential=1", "Sched00.NextCycle=0"});

  // The second start shows it; a schedule of five steps added now goes beside it.
  EditAndClose(
      display,
      {{"alt+e"}, {"alt+n", "Mail"}, {"alt+b", Path("tasks/mail.buj")}, {"alt+s", "5"}, {"alt+a"}});
  ExpectKeys(Settings(ini), {"Config.Count=2", "Sched00.Name=Weekly docs", "Sched00.Cycles=3",
                             "Sched01.Name=Mail", "Sched01.Task=" + Path("tasks/mail.buj"),
                             "Sched01.Steps=5", "Sched01.FirstDay=0", "Sched01.Differential=0"});

  // Started by name without a desktop, the schedule made in the window runs its first
  // step: a full backup into Bu01F.
  QProcess run;
  StartOn(run, m_program, QString(), {"Mail"});
  EXPECT_EQ(Finish(run), 0) << run.readAllStandardError().toStdString();
  for (int i = 0; i < 200 && Runs().isEmpty(); ++i)
    QThread::msleep(50);  // korvane is not waited for
  ASSERT_EQ(Runs().size(), 1);
  EXPECT_EQ(Runs()[0].mid(0, 5), (QStringList{Path("tasks/mail.buj"), "-startapp:kvplaner",
                                              "-mode:full", "-backupdir:Bu01F", "-force"}));
}

}  // namespace
