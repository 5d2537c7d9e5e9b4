// kvmon -force beside a stub korvane: a change below a watched folder starts korvane
// once with its command line, a change while that korvane runs waits for its end,
// and a termination signal ends kvmon.
#include <gtest/gtest.h>
#include <signal.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include "platform/testing/qt_printers.h"
#include "platform/testing/scratch_dir.h"

namespace {

class KvMonRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_scratch.isValid());
    for (const char* dir :
         {"bin", "home", "config/Korvane6", "runtime", "tasks", "watch a", "watch b"})
      ASSERT_TRUE(QDir().mkpath(Path(dir)));
    ASSERT_TRUE(QFile::copy(QStringLiteral(KVMON_EXE), Path("bin/kvmon")));
    // Records its arguments; the start for a.buj runs until the test releases it.
    Write(Path("bin/korvane"),
          "#!/bin/sh\nline=run\nfor a in \"$@\"; do line=\"$line\t$a\"; done\n"
          "printf '%s\\n' \"$line\" >> \"$KV_STUB_LOG\"\n"
          "case \"$1\" in *a.buj) while [ ! -e \"$KV_RELEASE\" ]; do sleep 0.05; done;; esac\n");
    QFile::setPermissions(Path("bin/korvane"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    for (const char* task : {"tasks/a.buj", "tasks/b.buj"}) Write(Path(task), "[Global]\n");
    Env = QProcessEnvironment::systemEnvironment();
    Env.insert("HOME", Path("home"));
    Env.insert("XDG_CONFIG_HOME", Path("config"));
    Env.insert("XDG_RUNTIME_DIR", Path("runtime"));
    Env.insert("KV_STUB_LOG", Path("korvane-runs.txt"));
    Env.insert("KV_RELEASE", Path("release"));
    Env.remove("DISPLAY");
    Env.remove("WAYLAND_DISPLAY");
  }
  void TearDown() override {
    Write(Path("release"), "");
    if (Kvmon.state() != QProcess::NotRunning) {
      Kvmon.kill();
      Kvmon.waitForFinished();
    }
  }

  QString Path(const char* rel) const { return m_scratch.path() + "/" + QString::fromUtf8(rel); }
  static void Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
  }

  QList<QStringList> Runs() const {
    QList<QStringList> runs;
    QFile f(m_scratch.path() + "/korvane-runs.txt");
    if (f.open(QIODevice::ReadOnly))
      for (const QByteArray& line : f.readAll().split('\n'))
        if (!line.isEmpty()) runs.append(QString::fromUtf8(line).split(QLatin1Char('\t')).mid(1));
    return runs;
  }
  int RunsOf(const char* task) const {
    int n = 0;
    for (const QStringList& run : Runs()) n += run.value(0).endsWith(QLatin1String(task));
    return n;
  }
  // Touches new files in folder until korvane has run `count` times for task: the
  // first touches may come before the watch exists.
  bool ChangeUntil(const char* folder, const char* task, int count) {
    QDeadlineTimer deadline(120000);
    for (int i = 0; !deadline.hasExpired(); ++i) {
      if (RunsOf(task) >= count) return true;
      Write(Path(folder) + QStringLiteral("/file%1.txt").arg(i), "x");
      QThread::msleep(200);
    }
    return false;
  }
  bool WaitFor(const char* task, int count) {
    QDeadlineTimer deadline(120000);
    while (RunsOf(task) < count && !deadline.hasExpired()) QThread::msleep(50);
    return RunsOf(task) >= count;
  }

  TScratchDir m_scratch;
  QProcessEnvironment Env;
  QProcess Kvmon;
};

TEST_F(KvMonRun, ForceStartsKorvaneForChangesAndWaitsForItsEnd) {
  const QString ini =
      QStringLiteral(
          "[Config]\r\nInterval=5\r\nCount=2\r\n"
          "[Monitor00]\r\nDirectory=%1\r\nBackupTask=%2\r\nQuiet=1\r\n"
          "[Monitor01]\r\nDirectory=%3\r\nBackupTask=%4\r\n")
          .arg(Path("watch a"), Path("tasks/a.buj"), Path("watch b"), Path("tasks/b.buj"));
  Write(Path("config/Korvane6/kvmon.ini"), ini.toUtf8());
  Kvmon.setProcessEnvironment(Env);
  Kvmon.start(Path("bin/kvmon"), {"-force"});
  ASSERT_TRUE(Kvmon.waitForStarted());

  ASSERT_TRUE(ChangeUntil("watch a", "a.buj", 1));
  EXPECT_EQ(Runs().value(0), (QStringList{Path("tasks/a.buj"), "-startapp:kvmon", "-force", "-hide",
                                          "-status:behind", "-nosound", "-wait:2", "-quiet"}));
  // A change while a.buj's korvane runs; then one for b.buj, whose start marks the
  // end of an interval after that change.
  Write(Path("watch a/while-running.txt"), "x");
  ASSERT_TRUE(ChangeUntil("watch b", "b.buj", 1));
  EXPECT_EQ(RunsOf("a.buj"), 1);
  // Once it has ended, the change kept waiting is backed up.
  Write(Path("release"), "");
  ASSERT_TRUE(WaitFor("a.buj", 2));

  ASSERT_EQ(::kill(pid_t(Kvmon.processId()), SIGTERM), 0);
  ASSERT_TRUE(Kvmon.waitForFinished(60000));
  EXPECT_EQ(Kvmon.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(Kvmon.exitCode(), 0) << Kvmon.readAllStandardError().toStdString();
}

TEST_F(KvMonRun, WithoutForceItsWindowIsNotAvailable) {
  Kvmon.setProcessEnvironment(Env);
  Kvmon.start(Path("bin/kvmon"), {"-hide"});
  ASSERT_TRUE(Kvmon.waitForFinished(60000));
  EXPECT_EQ(Kvmon.exitCode(), 1);
  EXPECT_EQ(Kvmon.readAllStandardError().count('\n'), 1);
  EXPECT_TRUE(Runs().isEmpty());
}

}  // namespace
