// korvane -force on task files made here, checked with independent tools.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <cmath>
#include <cstring>
#include <sys/stat.h>

#include "tests/support/peer_tool.h"
#include "tests/support/python_runner.h"
#include "tests/support/qt_printers.h"
#include "tests/support/scratch_dir.h"

namespace {

using testing::HasSubstr;

// A run of korvane in a home of its own (settings, cache and events in the scratch
// folder), quiet, with its log in a known file.
class KorvaneRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_scratch.isValid());
    m_root = m_scratch.path();
    for (const char* dir : {"home", "config", "cache", "runtime", "src", "dest"})
      ASSERT_TRUE(QDir().mkpath(m_root + "/" + dir));
    QFile::setPermissions(m_root + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }

  QString Path(const QString& rel) const { return m_root + "/" + rel; }

  static void WriteFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
  }

  static QByteArray ReadFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  // A task file with the [Global] lines given and one [DirNNN] section per source;
  // its log goes to log.txt in the scratch folder.
  QString Task(const QStringList& global, const QStringList& sources,
               const QString& name = QStringLiteral("task.buj")) {
    QString text = QStringLiteral("[Global]\nLogFile=3\nLogName=%1\nDirCount=%2\n")
                       .arg(Path("log.txt"))
                       .arg(sources.size());
    for (const QString& line : global) text += line + "\n";
    for (qsizetype i = 0; i < sources.size(); ++i)
      text += QStringLiteral("[Dir%1]\nEnabled=1\nSource=%2\n").arg(i, 3, 10, QChar(u'0')).arg(sources[i]);
    WriteFile(Path(name), text.toUtf8());
    return Path(name);
  }

  QProcessEnvironment Environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", Path("home"));
    env.insert("XDG_CONFIG_HOME", Path("config"));
    env.insert("XDG_CACHE_HOME", Path("cache"));
    env.insert("XDG_RUNTIME_DIR", Path("runtime"));
    env.insert("KORVANE_EVENT_LOG", Path("events.log"));
    env.insert("KORVANE_POWER_DRYRUN", Path("power.log"));
    env.insert("LC_ALL", "C.UTF-8");
    return env;
  }

  // Runs korvane -force quietly on the task; its exit code.
  int Korvane(const QString& task, const QStringList& extra = {}) {
    QProcess p;
    p.setProcessEnvironment(Environment());
    p.start(QStringLiteral(KORVANE_EXE), QStringList{"-force", "-prompt:quiet"} + extra + QStringList{task});
    EXPECT_TRUE(p.waitForFinished(300000));
    m_output = p.readAllStandardOutput() + p.readAllStandardError();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  }

  std::string Log() const { return QString::fromUtf8(ReadFile(Path("log.txt"))).toStdString(); }

  TScratchDir m_scratch;
  QString m_root;
  QByteArray m_output;
};

TEST_F(KorvaneRun, InvalidTaskMissingSourceAndUnavailableDestination) {
  WriteFile(Path("src/a/file.txt"), "a");
  EXPECT_EQ(Korvane(Task({"Destination=" + Path("dest")}, {})), 6);
  EXPECT_THAT(Log(), HasSubstr("Invalid task configuration"));

  EXPECT_EQ(Korvane(Task({"Destination=" + Path("src/a/inside")}, {Path("src/a")})), 6);
  EXPECT_FALSE(QFileInfo::exists(Path("src/a/inside")));

  EXPECT_EQ(Korvane(Task({"Destination=" + Path("dest")}, {Path("src/missing")})), 3);
  EXPECT_THAT(Log(), HasSubstr("not found!"));

  WriteFile(Path("blocker"), "not a folder");
  EXPECT_EQ(Korvane(Task({"Destination=" + Path("blocker/dest")}, {Path("src/a")})), 2);
  EXPECT_THAT(Log(), HasSubstr("not available for backup!"));

  EXPECT_EQ(Korvane(Path("no-such-task.buj")), 1);
}

TEST_F(KorvaneRun, NewBackupLeavesATimestampOfItsStart) {
  WriteFile(Path("src/a/file.txt"), "content");
  const QDateTime before = QDateTime::currentDateTime().addMSecs(-QDateTime::currentDateTime().time().msec());
  ASSERT_EQ(Korvane(Task({"Destination=" + Path("dest"), "DestMode=1", "ClearDest=1", "ArchBit=1"},
                         {Path("src/a")})),
            0)
      << m_output.toStdString() << Log();
  const QDateTime after = QDateTime::currentDateTime();
  const QByteArray stamp = ReadFile(Path("dest/$TimeStamp.kvu"));
  ASSERT_EQ(stamp.size(), 8);
  double days;
  std::memcpy(&days, stamp.constData(), 8);
  const QDateTime start = QDateTime(QDate(1899, 12, 30), QTime(0, 0))
                              .addMSecs(static_cast<qint64>(std::llround(days * 86400000.0)));
  EXPECT_GE(start, before.addSecs(-1));
  EXPECT_LE(start, after);
  EXPECT_LE(std::abs(QFileInfo(Path("dest/$TimeStamp.kvu")).lastModified().msecsTo(start)), 1000);
}

}  // namespace
