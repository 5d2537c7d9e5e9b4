// korvane -auto, the start at log-on: it runs the automatic tasks due then and ends
// with their code, or stays in the background while a task waits, as the one
// background korvane of the user, until a termination signal comes.
#include <gtest/gtest.h>
#include <signal.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <algorithm>

#include "platform/testing/fake_logind.h"
#include "platform/testing/qt_printers.h"
#include "tests/e2e/korvane_run.h"

namespace {

class BackgroundStart : public KorvaneRun {
 protected:
  // The settings file with automatic slots (their [AutoTask<n>] lines) and a start-up
  // delay of one second.
  void Settings(const QStringList& slots) {
    QString text = "[Config]\r\nTaskCount=16\r\nStartup=1\r\nNotifyFailure=1\r\n";
    for (qsizetype i = 0; i < slots.size(); ++i)
      text += QStringLiteral("[AutoTask%1]\r\n").arg(i) + slots[i];
    QByteArray bytes("\xFF\xFE");
    bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    WriteFile(Path("config/Korvane6/Korvane.ini"), bytes);
  }
  QString Slot(const QString& task, int mode) {
    return QStringLiteral("Name=%1\r\nMode=%2\r\nAutoEnd=2\r\n").arg(task).arg(mode);
  }
  QString CopyTask(const QString& name, const QString& source) {
    const QString text =
        QStringLiteral(
            "[Global]\nLogFile=3\nLogName=%1\nDirCount=1\nDestination=%2\nDestMode=2\n"
            "Compress=0\n[Dir000]\nEnabled=1\nBackupMode=1\nSource=%3\n")
            .arg(Path(name + ".log"), Path("dest/" + name), source);
    WriteFile(Path(name + ".buj"), text.toUtf8());
    return Path(name + ".buj");
  }
  void StartAuto(QProcess& p) {
    p.setProcessEnvironment(Environment());
    p.start(QStringLiteral(KORVANE_EXE), {"-auto"});
    ASSERT_TRUE(p.waitForStarted());
  }
  // Runs korvane -auto to its end; its exit code.
  int Auto() {
    QProcess p;
    StartAuto(p);
    EXPECT_TRUE(p.waitForFinished(300000));
    m_output = p.readAllStandardOutput() + p.readAllStandardError();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  }
  static int Terminate(QProcess& p) {
    ::kill(static_cast<pid_t>(p.processId()), SIGTERM);
    EXPECT_TRUE(p.waitForFinished(300000));
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  }
};

TEST_F(BackgroundStart, RunsTheLogOnTasksAndEndsWithTheirCode) {
  WriteFile(Path("src/a.txt"), "a");
  Settings({Slot(CopyTask("one", Path("src")), 1), Slot(CopyTask("never", Path("src")), 0)});
  ASSERT_EQ(Auto(), 0) << m_output.constData();
  EXPECT_EQ(ReadFile(Path("dest/one/a.txt")), "a");
  EXPECT_FALSE(QFile::exists(Path("dest/never")));
  EXPECT_TRUE(ReadFile(Path("events.log")).contains("4000000B"))
      << ReadFile(Path("events.log")).constData();

  // A source that is gone: the start ends with the run's code.
  Settings({Slot(CopyTask("broken", Path("src/none")), 1)});
  EXPECT_EQ(Auto(), 3) << m_output.constData();
}

TEST_F(BackgroundStart, StaysWhileATaskWaitsAndIsTheOnlyOne) {
  Settings({Slot(CopyTask("at-log-off", Path("src")), 4)});
  QProcess first;
  StartAuto(first);
  ASSERT_TRUE(WaitForLock(first)) << first.readAllStandardError().constData();
  // A second automatic start ends at once, silently, and leaves the first alone.
  EXPECT_EQ(Auto(), 0);
  EXPECT_EQ(m_output, "");
  EXPECT_EQ(first.state(), QProcess::Running);
  EXPECT_EQ(Terminate(first), 0) << first.readAllStandardError().constData();
  EXPECT_FALSE(QFile::exists(Path("runtime/korvane/instance.lock")));
  EXPECT_FALSE(QFile::exists(Path("dest/at-log-off")));
}

// An idle background korvane with a log-off slot never blocks the end of the session:
// it only has logind announce a shut-down. The announced shut-down runs the backup
// under a block that names its task, released when the run is over, and then lets
// the shut-down go on without asking for one of its own. Suspends reach it too.
TEST_F(BackgroundStart, LogOffSlotRunsOnTheAnnouncedShutDownAndHearsSuspends) {
  TFakeLogind logind;
  if (!logind.isReady()) GTEST_SKIP() << "dbus-daemon with python3-dbus cannot run here";
  WriteFile(Path("src/a.txt"), "a");
  // "Not before 00:00": due at any hour the test runs (the default, 08:00, is not at night).
  Settings({Slot(CopyTask("at-log-off", Path("src")), 4) + "BackupTime=0\r\n"});
  QProcessEnvironment env = Environment();
  env.remove("KORVANE_POWER_DRYRUN");
  env.insert("DBUS_SYSTEM_BUS_ADDRESS", logind.address());
  QProcess first;
  first.setProcessEnvironment(env);
  // Its notices of suspends and wake-ups reach standard error when asked for.
  first.start(QStringLiteral(KORVANE_EXE), {"-auto", "-verbose"});
  ASSERT_TRUE(first.waitForStarted());
  ASSERT_TRUE(WaitForLock(first)) << first.readAllStandardError().constData();
  ASSERT_TRUE(
      logind.WaitForCall("Inhibit shutdown|Korvane|Backups are due at log-off or shut-down|delay"))
      << logind.Calls().join('\n').toStdString();
  ASSERT_TRUE(logind.Suspend());
  ASSERT_TRUE(logind.Wake());
  QByteArray err;
  for (int i = 0; i < 600 && !err.contains("woke up"); ++i) {
    first.waitForReadyRead(100);
    err += first.readAllStandardError();
  }
  EXPECT_TRUE(err.contains("The computer suspends: the schedule timer stops.")) << err.constData();
  EXPECT_TRUE(err.contains("The computer woke up")) << err.constData();
  EXPECT_EQ(logind.Calls().filter("|block").size(), 0) << logind.Calls().join('\n').toStdString();
  EXPECT_FALSE(QFile::exists(Path("dest/at-log-off")));

  ASSERT_TRUE(logind.AnnounceShutdown());
  ASSERT_TRUE(first.waitForFinished(300000)) << first.readAllStandardError().constData();
  EXPECT_EQ(first.exitCode(), 0) << first.readAllStandardError().constData();
  EXPECT_EQ(ReadFile(Path("dest/at-log-off/a.txt")), "a");
  EXPECT_TRUE(QFile::exists(Path("at-log-off.log")));
  ASSERT_TRUE(logind.WaitForCall("Released shutdown|delay"))
      << logind.Calls().join('\n').toStdString();
  ASSERT_TRUE(logind.WaitForCall("Released shutdown|block"))
      << logind.Calls().join('\n').toStdString();
  // logind hears the two releases in an order of its own; the run's own keep-awake
  // inhibitor on sleep is not the matter here.
  QStringList calls = logind.Calls().filter("shutdown");
  std::sort(calls.begin() + 2, calls.end());
  EXPECT_EQ(
      calls,
      QStringList(
          {"Inhibit shutdown|Korvane|Backups are due at log-off or shut-down|delay",
           "Inhibit shutdown|Korvane|is interrupting shutdown process to perform backups! The "
           "shutdown will be continued automatically afterwards! Backup: at-log-off|block",
           "Released shutdown|block", "Released shutdown|delay"}));
}

TEST_F(BackgroundStart, LockOfAKilledInstanceIsReclaimed) {
  Settings({Slot(CopyTask("at-log-off", Path("src")), 4)});
  QProcess killed;
  StartAuto(killed);
  ASSERT_TRUE(WaitForLock(killed));
  killed.kill();
  ASSERT_TRUE(killed.waitForFinished());
  ASSERT_TRUE(QFile::exists(Path("runtime/korvane/instance.lock")));

  QProcess next;
  StartAuto(next);
  ASSERT_TRUE(WaitForLock(next)) << next.readAllStandardError().constData();
  EXPECT_EQ(Auto(), 0);
  EXPECT_EQ(Terminate(next), 0);
}

TEST_F(BackgroundStart, SecondStartsHandOverToTheFirst) {
  Settings({Slot(CopyTask("at-log-off", Path("src")), 4)});
  QProcess first;
  StartAuto(first);
  ASSERT_TRUE(WaitForLock(first)) << first.readAllStandardError().constData();
  struct Case {
    QStringList args;
    const char* line;  // what the first one records; empty: nothing
  } const cases[] = {
      {{}, "A second start asked to show the main window."},
      {{Path("my restore.rsj")}, "A second start handed over the task "},
      // A backup task needs the start dialog, whose quiet answer is "Cancel".
      {{Path("daily.buj")}, ""},
  };
  for (const Case& c : cases) {
    QProcess second;
    second.setProcessEnvironment(Environment());
    second.start(QStringLiteral(KORVANE_EXE), c.args);
    ASSERT_TRUE(second.waitForFinished(300000));
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().constData();
  }
  EXPECT_EQ(Terminate(first), 0);
  const QByteArray err = first.readAllStandardError();
  EXPECT_TRUE(err.contains("A second start asked to show the main window.")) << err.constData();
  EXPECT_TRUE(
      err.contains("A second start handed over the task " + Path("my restore.rsj").toUtf8() + "."))
      << err.constData();
  EXPECT_FALSE(err.contains("daily.buj")) << err.constData();

  // Without a background korvane a task file still needs the window that cannot open.
  QProcess alone;
  alone.setProcessEnvironment(Environment());
  alone.start(QStringLiteral(KORVANE_EXE), {Path("my restore.rsj")});
  ASSERT_TRUE(alone.waitForFinished(300000));
  EXPECT_EQ(alone.exitCode(), 1);
}

TEST_F(BackgroundStart, AnotherUserCannotHandOver) {
  Settings({Slot(CopyTask("at-log-off", Path("src")), 4)});
  QProcess first;
  StartAuto(first);
  ASSERT_TRUE(WaitForLock(first));
  // The scratch folder is opened to everybody; the runtime folder stays private.
  for (const QString& dir : {m_root, Path("home"), Path("config")})
    QFile::setPermissions(dir, QFileDevice::Permissions(0x7755));
  QProcess other;
  other.setProcessEnvironment(Environment());
  other.start("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups",
                          QStringLiteral(KORVANE_EXE), Path("my restore.rsj")});
  ASSERT_TRUE(other.waitForFinished(300000));
  EXPECT_NE(other.exitCode(), 0);  // no hand-over: the start needs a window
  EXPECT_EQ(Terminate(first), 0);
  EXPECT_FALSE(first.readAllStandardError().contains("A second start"));
}

}  // namespace
