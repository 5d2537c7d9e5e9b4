// The annotated tasks of samples/ run as a user would run them, with only their
// @SOURCE@, @DEST@ and @LOG@ values filled in; and the README's lines that try every
// sample, run as they stand.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <utime.h>

#include <QDate>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include "platform/testing/peer_tool.h"
#include "platform/testing/python_runner.h"
#include "platform/testing/qt_printers.h"
#include "tests/e2e/korvane_run.h"

namespace {

class SampleTask : public KorvaneRun {
 protected:
  void SetUp() override {
    KorvaneRun::SetUp();
    WriteFile(Path("src/readme.txt"), "read me\n");
    WriteFile(Path("src/notes/monday.txt"), "monday\n");
  }

  // The sample's text with its values filled in, written to the scratch folder.
  QString Sample(const QString& name) {
    QString text = QString::fromUtf8(ReadFile(QStringLiteral(KV_SOURCE_DIR "/samples/") + name));
    EXPECT_FALSE(text.isEmpty()) << name.toStdString();
    text.replace("@SOURCE@", Path("src"))
        .replace("@DEST@", Path("dest"))
        .replace("@LOG@", Path("log.txt"));
    WriteFile(Path(name), text.toUtf8());
    return Path(name);
  }
};

TEST_F(SampleTask, PlainCopyMirrorsTheFolder) {
  ASSERT_EQ(Korvane(Sample("plain-copy.buj")), 0) << Log();
  EXPECT_EQ(ReadFile(Path("dest/readme.txt")), "read me\n");
  EXPECT_EQ(ReadFile(Path("dest/notes/monday.txt")), "monday\n");
}

TEST_F(SampleTask, GzipCompressesEachFileForAnyGzip) {
  ASSERT_EQ(Korvane(Sample("gzip.buj")), 0) << Log();
  const TToolResult unpacked = RunTool("gzip", {"-dc", Path("dest/notes/monday.txt.gz")});
  ASSERT_TRUE(unpacked.ok()) << unpacked.err.constData();
  EXPECT_EQ(unpacked.out, "monday\n");
}

TEST_F(SampleTask, IncrementalWritesADatedFolderOfTheChangesOnly) {
  const QString task = Sample("incremental.buj");
  const QString day = QDate::currentDate().toString(Qt::ISODate);
  ASSERT_EQ(Korvane(task), 0) << Log();
  if (QDate::currentDate().toString(Qt::ISODate) != day)
    GTEST_SKIP() << "the day changed during the run";
  EXPECT_EQ(ReadFile(Path("dest/" + day + "/notes/monday.txt")), "monday\n");
  EXPECT_EQ(ReadFile(Path("dest/" + day + "/readme.txt")), "read me\n");

  // The second run copies only what changed since the first.
  WriteFile(Path("src/notes/tuesday.txt"), "tuesday\n");
  QFile::remove(Path("log.txt"));
  ASSERT_EQ(Korvane(task), 0) << Log();
  if (QDate::currentDate().toString(Qt::ISODate) != day)
    GTEST_SKIP() << "the day changed during the run";
  EXPECT_EQ(ReadFile(Path("dest/" + day + "/notes/tuesday.txt")), "tuesday\n");
  EXPECT_THAT(Log(), testing::HasSubstr("Backup: 1 of 3 files copied"));
}

// The README's lines, as a user at a terminal runs them from the repository's folder
// with the programs on PATH and a home of their own: every sample runs and does what
// its comment says. kvplaner's korvane and kvmon run on after their start, so their
// backups are waited for.
class ReadmeSamples : public KorvaneRun {
 protected:
  QProcessEnvironment UserEnvironment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "DISPLAY",
                             "WAYLAND_DISPLAY", "QT_LOGGING_RULES", "INVOCATION_ID"})
      env.remove(name);
    env.insert("HOME", Path("home"));
    env.insert("XDG_RUNTIME_DIR", Path("runtime"));
    env.insert("KORVANE_EVENT_LOG", Path("events.log"));
    env.insert("PATH",
               QFileInfo(QStringLiteral(KORVANE_EXE)).absolutePath() + ":" + env.value("PATH"));
    return env;
  }
  // The shell lines between the README's sample marks.
  static QString ReadmeLines() {
    const QString text = QString::fromUtf8(ReadFile(QStringLiteral(KV_SOURCE_DIR "/README.md")));
    const qsizetype begin = text.indexOf("<!-- samples:begin -->"),
                    end = text.indexOf("<!-- samples:end -->");
    if (begin < 0 || end < begin) return QString();
    QStringList lines = text.mid(begin, end - begin).split(u'\n');
    lines.removeIf(
        [](const QString& line) { return line.startsWith("<!--") || line.startsWith("```"); });
    return lines.join(u'\n');
  }
  // Polls until done says yes (a program that runs on after the one started).
  static bool Within(int seconds, const std::function<bool()>& done) {
    QDeadlineTimer deadline(seconds * 1000);
    while (!done()) {
      if (deadline.hasExpired()) return false;
      QThread::msleep(50);
    }
    return true;
  }
  int Count(const QString& file, const char* text) {
    return int(QString::fromUtf8(ReadFile(file)).count(QLatin1String(text)));
  }
  QString Try(const QString& rel) const { return Path("home/korvane-try/" + rel); }
};

TEST_F(ReadmeSamples, EveryLineRunsItsSample) {
  const QString lines = ReadmeLines();
  ASSERT_FALSE(lines.isEmpty());
  QProcess shell;
  shell.setProcessEnvironment(UserEnvironment());
  shell.setWorkingDirectory(QStringLiteral(KV_SOURCE_DIR));
  shell.start("bash", {"-e", "-c", lines});
  ASSERT_TRUE(shell.waitForFinished(600000));
  ASSERT_EQ(shell.exitCode(), 0) << shell.readAllStandardError().toStdString();

  const QByteArray readme =
      ReadFile(QStringLiteral(KV_SOURCE_DIR "/samples/backup-source/readme.txt"));
  ASSERT_FALSE(readme.isEmpty());
  for (const char* copy : {"backup/readme.txt", "restored/readme.txt", "mirror/readme.txt"})
    EXPECT_EQ(ReadFile(Try(copy)), readme) << copy;
  EXPECT_THAT(QString::fromUtf8(ReadFile(Try("verify.vfj.log"))).toStdString(),
              testing::HasSubstr("Verified: "));
  EXPECT_TRUE(QFileInfo::exists(Try("cleanup.cuj.log")));
  const TPythonResult plain =
      RunPythonFile(QStringLiteral(KV_SOURCE_DIR "/engine/testdata/backup_file_peer.py"),
                    {"enc", QByteArray("Korvane-sample-1").toHex(), "3"},
                    ReadFile(Try("encrypted/readme.txt.enc")));
  ASSERT_TRUE(plain.ok()) << plain.err.constData();
  EXPECT_EQ(plain.out, readme);
  const QString day = QDate::currentDate().toString(Qt::ISODate);
  const TToolResult zipped =
      RunTool("unzip", {"-p", Try("zip/Docs-" + day + ".zip"), "*/readme.txt"});
  if (QDate::currentDate().toString(Qt::ISODate) == day) {
    ASSERT_TRUE(zipped.ok()) << zipped.err.toStdString();
    EXPECT_EQ(zipped.out, readme);
  }
  // kvplaner's step, whose korvane runs on after kvplaner: a full backup into Bu01F.
  const QString log = Try("plain-copy.buj.log");
  ASSERT_TRUE(Within(120, [&] { return Count(log, "\n  Status: OK") >= 2; }))
      << ReadFile(log).toStdString();
  EXPECT_EQ(ReadFile(Try("backup/Bu01F/readme.txt")), readme);

  // kvmon with the sample's settings backs up the data folder once it changes.
  QProcess kvmon;
  kvmon.setProcessEnvironment(UserEnvironment());
  kvmon.start(QStringLiteral(KVMON_EXE), {"-force"});
  ASSERT_TRUE(kvmon.waitForStarted());
  int tick = 0;
  EXPECT_TRUE(Within(120, [&] {
    // A new file a second: the first ones may come before the watch exists.
    if (tick++ % 20 == 0) WriteFile(Try(QStringLiteral("data/new%1.txt").arg(tick / 20)), "new");
    return Count(log, "\n  Status: OK") >= 3;
  })) << ReadFile(log).toStdString();
  ::kill(pid_t(kvmon.processId()), SIGTERM);
  ASSERT_TRUE(kvmon.waitForFinished(60000));
  EXPECT_EQ(kvmon.exitCode(), 0) << kvmon.readAllStandardError().toStdString();
  EXPECT_EQ(ReadFile(Try("backup/new0.txt")), "new");
}

}  // namespace
