// korvane -force -parallel: one child korvane per task file, each with its own log,
// and the parent's exit code that of the last task in the list that failed.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include "tests/e2e/korvane_run.h"

namespace {

class ParallelStart : public KorvaneRun {
 protected:
  // A task that copies folder src/<name> to dest/<name> and logs to logs/<name>.log.
  QString CopyTask(const QString& name, const QString& source) {
    const QString text =
        QStringLiteral(
            "[Global]\nLogFile=3\nLogName=%1\nDirCount=1\nDestination=%2\nDestMode=2\n"
            "Compress=0\n[Dir000]\nEnabled=1\nBackupMode=1\nSource=%3\n")
            .arg(Path("logs/" + name + ".log"), Path("dest/" + name), source);
    WriteFile(Path("tasks/" + name + ".buj"), text.toUtf8());
    return Path("tasks/" + name + ".buj");
  }
  int Parallel(const QStringList& tasks) {
    QProcess p;
    p.setProcessEnvironment(Environment());
    p.start(QStringLiteral(KORVANE_EXE),
            QStringList{"-force", "-parallel", "-prompt:quiet"} + tasks);
    EXPECT_TRUE(p.waitForFinished(300000));
    m_output = p.readAllStandardOutput() + p.readAllStandardError();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  }
};

TEST_F(ParallelStart, EachTaskRunsInItsOwnChildAndTheLastFailureDecides) {
  WriteFile(Path("src/one/a.txt"), "a");
  WriteFile(Path("src/two/b.txt"), "b");
  const QString one = CopyTask("one", Path("src/one"));
  const QString two = CopyTask("two words;x", Path("src/two"));
  ASSERT_EQ(Parallel({one, two}), 0) << m_output.constData();
  EXPECT_EQ(ReadFile(Path("dest/one/a.txt")), "a");
  EXPECT_EQ(ReadFile(Path("dest/two words;x/b.txt")), "b");
  EXPECT_TRUE(QFile::exists(Path("logs/one.log")));
  EXPECT_TRUE(QFile::exists(Path("logs/two words;x.log")));
  EXPECT_TRUE(m_output.contains("Parallel task 2 (" + two.toUtf8() + ") ended with exit code 0"))
      << m_output.constData();

  // A source that is missing (code 3) before a task file that is missing (code 1).
  const QString broken = CopyTask("broken", Path("src/none"));
  EXPECT_EQ(Parallel({broken, one, Path("tasks/missing.buj")}), 1) << m_output.constData();
  EXPECT_EQ(Parallel({Path("tasks/missing.buj"), broken, one}), 3) << m_output.constData();
  EXPECT_TRUE(m_output.contains("Parallel task 1 (" + broken.toUtf8() + ") ended with exit code 3"))
      << m_output.constData();
}

}  // namespace
