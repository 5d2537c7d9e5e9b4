// The annotated tasks of samples/ run as a user would run them, with only their
// @SOURCE@, @DEST@ and @LOG@ values filled in; the README's lines that try every
// sample and those that run backups from a terminal, run as they stand; and every
// file, folder, script and bench of the repository that the README names is there.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <utime.h>

#include <QDate>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <algorithm>

#include "platform/testing/peer_tool.h"
#include "platform/testing/python_runner.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/scratch_dir.h"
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
  // The shell lines of the README's first code block after heading.
  static QString ReadmeBlock(const QString& heading) {
    const QString text = QString::fromUtf8(ReadFile(QStringLiteral(KV_SOURCE_DIR "/README.md")));
    const qsizetype at = text.indexOf(heading);
    const qsizetype begin = text.indexOf("```sh\n", at), end = text.indexOf("\n```", begin);
    if (at < 0 || begin < 0 || end < 0) return QString();
    return text.mid(begin + 6, end - begin - 6);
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

// The README's block "Running a backup from a terminal" as it stands, in a home with
// the tasks its lines name: the task file ~/tasks/daily.buj, sub/daily.buj in the
// current folder, daily, a and b in the task folder, and the tool tasks in ~/tasks.
// Without a display each line runs its task (-restore too) and ends with 0.
TEST_F(ReadmeSamples, TheTerminalLinesRunAsTheyStand) {
  const QString lines = ReadmeBlock("## Running a backup from a terminal");
  ASSERT_TRUE(lines.contains("korvane -auto")) << lines.toStdString();
  const QString home = Path("home");
  WriteFile(Path("data/readme.txt"), "read me\n");
  const auto fill = [&](const char* sample, const QString& to, const QString& dest) {
    QString text = QString::fromUtf8(ReadFile(QStringLiteral(KV_SOURCE_DIR "/samples/") + sample));
    ASSERT_FALSE(text.isEmpty()) << sample;
    text.replace("@SOURCE@", Path("data"))
        .replace("@DEST@", Path(dest))
        .replace("@RESTORE@", Path("restored"))
        .replace("@LOG@", to + ".log");
    WriteFile(to, text.toUtf8());
  };
  const QString taskFolder = home + "/Documents/Korvane/";
  fill("plain-copy.buj", home + "/tasks/daily.buj", "backup");
  fill("plain-copy.buj", Path("work/sub/daily.buj"), "sub-backup");
  fill("incremental.buj", taskFolder + "daily.buj", "incremental");
  fill("plain-copy.buj", taskFolder + "a.buj", "a");
  fill("plain-copy.buj", taskFolder + "b.buj", "b");
  fill("restore.rsj", home + "/tasks/back.rsj", "backup");
  fill("verify.vfj", home + "/tasks/check.vfj", "backup");
  fill("cleanup.cuj", home + "/tasks/old.cuj", "backup");

  QProcess shell;
  shell.setProcessEnvironment(UserEnvironment());
  shell.setWorkingDirectory(Path("work"));
  shell.start("bash", {"-e", "-c", lines});
  ASSERT_TRUE(shell.waitForFinished(600000));
  const QString out = QString::fromUtf8(shell.readAllStandardOutput());
  ASSERT_EQ(shell.exitCode(), 0) << shell.readAllStandardError().toStdString();

  for (const char* copy : {"backup", "sub-backup", "restored", "a", "b"})
    EXPECT_EQ(ReadFile(Path(copy + QStringLiteral("/readme.txt"))), "read me\n") << copy;
  EXPECT_FALSE(QDir(Path("incremental")).isEmpty());
  // -showlog printed the log of ~/tasks/daily.buj.
  EXPECT_THAT(out.toStdString(), testing::HasSubstr("Status: OK"));
  EXPECT_THAT(QString::fromUtf8(ReadFile(home + "/tasks/check.vfj.log")).toStdString(),
              testing::HasSubstr("Verified: "));
  EXPECT_TRUE(QFileInfo::exists(home + "/tasks/old.cuj.log"));
}

// The repository paths in a README text that are not there, relative to root: every
// word in backquotes or in a code block that begins with one of root's folders and a
// "/" (a "*" in it as a file pattern), every script and bench named that cannot be
// run, and every file name of the layout table (`copy_format.h`, `task_rules.*`,
// `selection_*`) that none of its row's folders holds. named receives what was checked.
QStringList MissingReadmePaths(const QString& text, const QString& root, QStringList& named) {
  QStringList folders = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  folders.removeAll("build");  // what a build writes, not what the repository holds
  const QRegularExpression repoPath("^(" + folders.join('|') + ")/[A-Za-z0-9_./*@-]*$");
  const QRegularExpression fileName(R"(^[A-Za-z0-9_]+(\*|\.\*|\.[A-Za-z0-9]+)$)");
  const QRegularExpression quoted("`([^`]+)`");
  const auto there = [&](const QString& folder, const QString& name) {
    if (!name.contains('*')) return QFileInfo::exists(root + '/' + folder + name);
    const QFileInfo pattern(root + '/' + folder + name);
    return !QDir(pattern.path()).entryList({pattern.fileName()}).isEmpty();
  };
  QStringList missing;
  const auto check = [&](const QString& folder, const QString& name) {
    named << folder + name;
    const QFileInfo file(root + '/' + folder + name);
    const bool runnable = !file.isFile() ||
                          !(name.startsWith("scripts/") || name.startsWith("bench/")) ||
                          file.isExecutable();
    if (!there(folder, name) || !runnable) missing << folder + name;
  };
  bool inCode = false;
  for (const QString& line : text.split('\n')) {
    if (line.startsWith("```")) inCode = !inCode;
    QStringList words;
    for (auto m = quoted.globalMatch(line); m.hasNext();) words << m.next().captured(1);
    if (inCode) words << line;
    for (const QString& phrase : words)
      for (QString word : phrase.split(' ', Qt::SkipEmptyParts)) {
        word.remove(QRegularExpression("^[(\"]+|[),;:\"]+$"));
        if (repoPath.match(word).hasMatch()) check(QString(), word);
      }
    // A row of the layout table: the folders of its first cell hold its file names.
    const QStringList cells = line.split('|');
    if (!line.startsWith("| `") || cells.size() < 4) continue;
    QStringList rowFolders;
    for (auto m = quoted.globalMatch(cells[1]); m.hasNext();) rowFolders << m.next().captured(1);
    for (auto m = quoted.globalMatch(cells[2]); m.hasNext();) {
      const QString name = m.next().captured(1);
      if (!fileName.match(name).hasMatch()) continue;
      const bool anywhere = std::any_of(rowFolders.begin(), rowFolders.end(),
                                        [&](const QString& f) { return there(f, name); });
      named << name;
      if (!anywhere) missing << rowFolders.join(',') + ' ' + name;
    }
  }
  return missing;
}

TEST(Readme, EveryPathOfTheRepositoryItNamesIsThere) {
  QStringList named;
  QFile file(QStringLiteral(KV_SOURCE_DIR "/README.md"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString readme = QString::fromUtf8(file.readAll());
  EXPECT_EQ(MissingReadmePaths(readme, KV_SOURCE_DIR, named).join(u'\n').toStdString(), "");
  for (const char* name : {"scripts/run", "scripts/gallery", "bench/tiny_files",
                           "samples/backup-source", "app/widgets/module/", "sync_folder_pass.h"})
    EXPECT_TRUE(named.contains(name)) << name;
  // What is said only once: the suite's one section of what it does not do.
  EXPECT_EQ(readme.count("\n## What Korvane does not do"), 1);

  // A name that is not there, a script that cannot be run, a layout row's missing file.
  TScratchDir scratch;
  const QString root = scratch.Path("repo");
  QDir().mkpath(root + "/scripts");
  QDir().mkpath(root + "/task");
  QFile(root + "/scripts/plain").open(QIODevice::WriteOnly);
  QFile(root + "/task/task_file.cpp").open(QIODevice::WriteOnly);
  const QString text =
      "Run `scripts/plain` or `scripts/gone`.\n```sh\nscripts/gone --fast\n```\n"
      "| `task/` | the file (`task_file.*`), rules (`task_rules.*`) |\n";
  QStringList some;
  EXPECT_EQ(MissingReadmePaths(text, root, some).join(u'|').toStdString(),
            "scripts/plain|scripts/gone|scripts/gone|task/ task_rules.*");
}

}  // namespace
