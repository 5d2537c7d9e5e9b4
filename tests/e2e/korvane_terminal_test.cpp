// korvane started from a terminal as a user would: what it says on standard error and
// which exit code it ends with, for clean runs, failing runs and starts that did
// nothing; the progress line on a pseudo-terminal; the task's log shown with -showlog.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include "platform/testing/peer_tool.h"
#include "platform/testing/qt_printers.h"
#include "tests/e2e/korvane_run.h"

namespace {

using testing::HasSubstr;
using testing::Not;

struct TRunResult {
  int code = -1;
  QString out;
  QString err;
  QStringList ErrLines() const { return err.split(u'\n', Qt::SkipEmptyParts); }
};

class KorvaneTerminal : public KorvaneRun {
 protected:
  // Runs korvane with exactly args (no options added) in folder workDir.
  TRunResult Run(const QStringList& args, const QString& workDir = QString()) {
    QProcess p;
    p.setProcessEnvironment(Env);
    if (!workDir.isEmpty()) p.setWorkingDirectory(workDir);
    p.start(QStringLiteral(KORVANE_EXE), args);
    EXPECT_TRUE(p.waitForFinished(300000));
    TRunResult r;
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
  }

  void SetUp() override {
    KorvaneRun::SetUp();
    Env = Environment();
    Env.remove("DISPLAY");
    Env.remove("WAYLAND_DISPLAY");
    // Qt's own messages would not tell a user anything here.
    Env.insert("QT_LOGGING_RULES", "*.debug=false;korvane.*.info=false");
  }

  QProcessEnvironment Env;
};

TEST_F(KorvaneTerminal, CleanRunPrintsOneSummaryAndNoProgressLineIntoACapturedStream) {
  WriteFile(Path("src/a.txt"), "abc");
  const TRunResult r = Run(
      {"-force", Task({"Destination=" + Path("dest"), "DestMode=2", "Compress=0"}, {Path("src")})});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  ASSERT_EQ(r.ErrLines().size(), 1) << r.err.toStdString();
  EXPECT_THAT(r.err.toStdString(), HasSubstr(": OK - 1 of 1 files copied"));
  EXPECT_THAT(r.err.toStdString(),
              HasSubstr("log: " + Path("log.txt").toStdString() + " - exit code 0"));
  EXPECT_FALSE(r.err.contains(u'\r') || r.err.contains(u'\033'));
}

TEST_F(KorvaneTerminal, FailingRunsPrintTheirErrorLinesAndASummaryNamingTheLog) {
  WriteFile(Path("src/a.txt"), "abc");
  // A stick that is listed in the file-system table but not plugged in.
  QDir().mkpath(Path("stick"));
  WriteFile(Path("fstab"), ("LABEL=STICK " + Path("stick") + " ext4 noauto,user 0 2\n").toUtf8());
  Env.insert("KORVANE_FSTAB", Path("fstab"));
  struct TCase {
    QStringList global;
    QStringList sources;
    int code;
    const char* line;  // a line of what went wrong
  } cases[] = {
      {{"Destination=" + Path("stick/daily")}, {Path("src")}, 2, "not ready"},
      {{"Destination=" + Path("dest")}, {Path("src/missing")}, 3, "not found!"},
      {{"Destination=" + Path("dest"), "Encrypt=1"},
       {Path("src")},
       4,
       "No encryption password specified!"},
      {{"Destination=" + Path("dest")}, {}, 6, "key \"DirCount\""},
      {{"Destination=" + Path("src/inside")}, {Path("src")}, 6, "destination lies inside a source"},
  };
  for (const TCase& c : cases) {
    QFile::remove(Path("log.txt"));
    const TRunResult r = Run({"-force", Task(c.global, c.sources)});
    const std::string err = r.err.toStdString();
    EXPECT_EQ(r.code, c.code) << err;
    EXPECT_THAT(err, HasSubstr("*** ")) << c.code;
    EXPECT_THAT(err, HasSubstr(c.line)) << c.code;
    EXPECT_THAT(r.ErrLines().last().toStdString(),
                HasSubstr("log: " + Path("log.txt").toStdString() + " - exit code " +
                          std::to_string(c.code)));
    EXPECT_THAT(Log(), HasSubstr(c.line)) << c.code;
  }
  // The absent stick's folder stays empty: nothing went to the disk underneath.
  EXPECT_TRUE(QDir(Path("stick")).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));

  const TRunResult missing = Run({"-force", Path("no-such-task.buj")});
  EXPECT_EQ(missing.code, 1);
  EXPECT_THAT(missing.err.toStdString(), HasSubstr(Path("no-such-task.buj").toStdString()));
  EXPECT_THAT(missing.ErrLines().last().toStdString(), HasSubstr("exit code 1"));
}

// The first run of a task scans its sources first; with the logging rules of a user's
// terminal (none set) standard error holds the summary and nothing else, unless
// -verbose asks for the progress lines too.
TEST_F(KorvaneTerminal, FirstRunPrintsOnlyItsSummaryUnlessAskedForMore) {
  Env.remove("QT_LOGGING_RULES");
  for (int i = 0; i < 30; ++i)
    WriteFile(Path(QStringLiteral("src/d%1/f%2.txt").arg(i % 3).arg(i)), "0123456789");
  const QString task =
      Task({"Destination=" + Path("dest"), "DestMode=2", "Compress=0"}, {Path("src")});
  const TRunResult r = Run({"-force", task});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(
      r.ErrLines(),
      QStringList{"Backup task: " + task +
                  ": OK - 30 of 30 files copied (300 B of 300 B) - 0 errors, 0 warnings - log: " +
                  Path("log.txt") + " - exit code 0"});
  EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();

  // The same first run of a task of its own, asked to say more.
  QDir(Path("dest")).removeRecursively();
  const QString again =
      Task({"Destination=" + Path("dest"), "DestMode=2", "Compress=0"}, {Path("src")}, "again.buj");
  const TRunResult verbose = Run({"-force", "-verbose", again});
  EXPECT_EQ(verbose.code, 0);
  EXPECT_THAT(verbose.err.toStdString(), HasSubstr("Found: "));
  EXPECT_TRUE(verbose.ErrLines().last().endsWith(" - exit code 0")) << verbose.err.toStdString();
}

// The summary counts what the log shows: the error line of a file that a full disk
// stopped, and the files a synchronising run deleted.
TEST_F(KorvaneTerminal, SummaryCountsTheLogsErrorsAndDeletions) {
  WriteFile(Path("src/keep.txt"), "keep");
  WriteFile(Path("dest/gone.txt"), "gone");
  const TRunResult sync =
      Run({"-force", Task({"Destination=" + Path("dest"), "DestMode=2", "Compress=0", "SyncMode=1"},
                          {Path("src")})});
  EXPECT_EQ(sync.code, 0) << sync.err.toStdString();
  EXPECT_FALSE(QFileInfo::exists(Path("dest/gone.txt")));
  EXPECT_THAT(Log(), HasSubstr("Synchronization: 1 file deleted"));
  EXPECT_THAT(
      sync.ErrLines().value(0).toStdString(),
      HasSubstr(
          ": OK - 1 of 1 files copied (4 B of 4 B), 1 file deleted - 0 errors, 0 warnings - "));

  if (::geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
  ASSERT_TRUE(QDir().mkpath(Path("full")));
  ASSERT_EQ(::mount("tmpfs", QFile::encodeName(Path("full")).constData(), "tmpfs", 0, "size=2m"),
            0);
  struct Unmount {
    QByteArray at;
    ~Unmount() { ::umount2(at.constData(), MNT_DETACH); }
  } unmount{QFile::encodeName(Path("full"))};
  WriteFile(Path("src/large.bin"), QByteArray(6 << 20, 'L'));
  QFile::remove(Path("log.txt"));
  const TRunResult full = Run(
      {"-force", Task({"Destination=" + Path("full"), "DestMode=2", "Compress=0"}, {Path("src")})});
  EXPECT_EQ(full.code, 5) << full.err.toStdString();
  EXPECT_THAT(Log(), HasSubstr("*** Error - Low disk space: \"large.bin\""));
  EXPECT_THAT(
      full.ErrLines().last().toStdString(),
      HasSubstr(
          ": Canceled because of full destination volume - 1 of 2 files copied (4 B of 6.00 MiB) - "
          "1 errors, 0 warnings - "));
}

TEST_F(KorvaneTerminal, ProgressLineAppearsOnAPseudoTerminalOnly) {
  WriteFile(Path("src/sub/a.txt"), "abc");
  const QString task =
      Task({"Destination=" + Path("dest"), "DestMode=2", "Compress=0"}, {Path("src")});
  QProcess p;
  p.setProcessEnvironment(Env);
  // script gives korvane a pseudo-terminal and copies what appears on it.
  const QString command = QStringLiteral("'%1' -force '%2'").arg(QStringLiteral(KORVANE_EXE), task);
  p.start("script", {"-qefc", command, "/dev/null"});
  ASSERT_TRUE(p.waitForFinished(300000));
  const QByteArray screen = p.readAllStandardOutput();
  EXPECT_EQ(p.exitCode(), 0) << screen.constData();
  EXPECT_TRUE(screen.contains("\r\033[K")) << screen.constData();
  EXPECT_TRUE(screen.contains(Path("src").toUtf8())) << screen.constData();
  EXPECT_TRUE(screen.contains(": OK - ")) << screen.constData();
}

TEST_F(KorvaneTerminal, StartsThatDidNothingSayWhyInOneLine) {
  WriteFile(Path("src/a.txt"), "abc");
  const QString task =
      Task({"Destination=" + Path("dest"), "DestMode=2", "Compress=0"}, {Path("src")});
  struct TCase {
    QStringList args;
    const char* line;
  } cases[] = {
      {{task}, "main window"},
      {{"-force"}, "-force needs a task file"},
      {{"-clean"}, "-clean needs a task file"},
      {{"-verify"}, "-verify needs a task file"},
      {{"-restore"}, "-restore needs a task file"},
      {{"-showlog"}, "-showlog needs a task file or a log name"},
  };
  for (const TCase& c : cases) {
    const TRunResult r = Run(c.args);
    EXPECT_EQ(r.code, 1) << c.args.join(' ').toStdString();
    ASSERT_EQ(r.ErrLines().size(), 1) << r.err.toStdString();
    EXPECT_THAT(r.err.toStdString(), HasSubstr(c.line));
  }
}

// A mistyped option or value, or a task handed to the wrong start, is named with what
// would be right, and the start ends with 1 before anything runs: no log, no copy.
TEST_F(KorvaneTerminal, MistypedStartsEndBeforeAnythingRuns) {
  WriteFile(Path("src/a.txt"), "abc");
  const QString task =
      Task({"Destination=" + Path("dest"), "DestMode=2", "Compress=0"}, {Path("src")});
  QString tool = task;
  tool.replace(".buj", ".rsj");
  ASSERT_TRUE(QFile::copy(task, tool));
  struct TCase {
    QStringList args;
    QStringList lines;  // the start's whole output, line by line (each line's start)
  } cases[] = {
      {{"-froce", task}, {"unknown option: -froce; accepted: -portable -end: "}},
      {{"-force", "-mode:incremntal", task},
       {"unknown value \"incremntal\" of -mode; accepted: full, differential, incremental"}},
      {{"-force", "-frobnicate", "-speed:medium", task},
       {"unknown option: -frobnicate; accepted: ",
        "unknown value \"medium\" of -speed; accepted: fast, slow"}},
      {{"-force", tool},
       {"Restore task \"" + tool + "\" is not run by -force; run it with -restore"}},
      {{"-restore", task},
       {"Backup task \"" + task + "\" is not run by -restore; run it with -force"}},
  };
  for (const TCase& c : cases) {
    const TRunResult r = Run(c.args);
    EXPECT_EQ(r.code, 1) << c.args.join(' ').toStdString();
    const QStringList lines = r.ErrLines();
    ASSERT_EQ(lines.size(), c.lines.size()) << r.err.toStdString();
    for (int i = 0; i < lines.size(); ++i)
      EXPECT_TRUE(lines[i].startsWith(c.lines[i])) << lines[i].toStdString();
    EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
  }
  EXPECT_FALSE(QFileInfo::exists(Path("log.txt")));
  EXPECT_TRUE(QDir(Path("dest")).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

TEST_F(KorvaneTerminal, ShowLogPrintsTheLogTheTaskWrites) {
  WriteFile(Path("src/a.txt"), "abc");
  const QString task =
      Task({"Destination=" + Path("dest"), "DestMode=2", "Compress=0"}, {Path("src")});
  ASSERT_EQ(Run({"-force", task}).code, 0);
  const TRunResult shown = Run({"-showlog", task});
  EXPECT_EQ(shown.code, 0) << shown.err.toStdString();
  EXPECT_THAT(shown.out.toStdString(), HasSubstr("==> Start: "));
  EXPECT_THAT(shown.out.toStdString(), HasSubstr("Status: OK"));
  // A task file that is not there leads to the default log, which no run has written.
  const TRunResult other = Run({"-showlog", Path("no-such-task.buj")});
  EXPECT_NE(other.code, 0);
  EXPECT_EQ(other.ErrLines().size(), 1) << other.err.toStdString();
}

TEST_F(KorvaneTerminal, TaskPathWithAFolderIsTakenFromTheCurrentFolder) {
  WriteFile(Path("src/a.txt"), "abc");
  Task({"Destination=" + Path("dest"), "DestMode=2", "Compress=0"}, {Path("src")}, "sub/here.buj");
  const TRunResult r = Run({"-force", "sub/here.buj"}, m_root);
  EXPECT_EQ(r.code, 0) << r.err.toStdString();
  EXPECT_TRUE(QFileInfo::exists(Path("dest/a.txt")));
}

TEST_F(KorvaneTerminal, AfterRunActionThatIsRefusedFailsAndIsNotAnnounced) {
  WriteFile(Path("src/a.txt"), "abc");
  Env.insert("KORVANE_POWER_DRYRUN", Path("no-such-folder/power.log"));
  const TRunResult r =
      Run({"-force", "-end:shutdown",
           Task({"Destination=" + Path("dest"), "DestMode=2", "Compress=0"}, {Path("src")})});
  EXPECT_EQ(r.code, 5) << r.err.toStdString();
  EXPECT_THAT(r.err.toStdString(), HasSubstr("Error on shutting down or logging off!"));
  EXPECT_THAT(Log(), Not(HasSubstr("The system will be shut down!")));
  EXPECT_THAT(Log(), HasSubstr("Error on shutting down or logging off!"));
}

// The modes of the copies, for every single-file form, backed up by a normal user.
TEST_F(KorvaneTerminal, CopiesKeepTheirSourcesPermissionBits) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to hand the sources to a normal user";
  AsNobody = true;
  ASSERT_TRUE(RunTool("chmod", {"-R", "a+rwX", m_root}).ok());
  ASSERT_EQ(::chmod(QFile::encodeName(m_root).constData(), 0777), 0);
  struct TMode {
    const char* name;
    mode_t mode;
    mode_t copy;
  } modes[] = {
      {"private.txt", 0600, 0600},   {"group.txt", 0640, 0640}, {"tool.sh", 0755, 0755},
      {"setuid.bin", 04755, 0755},  // the owner is not kept: neither is set-user
      {"dir/inner.txt", 0644, 0644},
  };
  const auto own = [](const QString& path, mode_t mode) {
    const QByteArray name = QFile::encodeName(path);
    return ::chown(name.constData(), 65534, 65534) == 0 && ::chmod(name.constData(), mode) == 0;
  };
  for (const TMode& m : modes) {
    WriteFile(Path("src/") + m.name, "data");
    ASSERT_TRUE(own(Path("src/") + m.name, m.mode));
  }
  ASSERT_TRUE(own(Path("src/dir"), 0700));
  for (const TSingleFileForm& f : SingleFileForms(QStringLiteral("sample secret"))) {
    const QString task = Task(QStringList{"Destination=" + Path(f.folder), "DestMode=2"} + f.keys,
                              {Path("src")}, QString(f.folder) + ".buj");
    ::chmod(QFile::encodeName(task).constData(), 0666);
    ASSERT_EQ(Korvane(task), 0) << f.folder << m_output.toStdString() << Log();
    for (const TMode& m : modes) {
      struct stat st {};
      const QString copy = Path(f.folder) + "/" + m.name + f.ext;
      ASSERT_EQ(::stat(QFile::encodeName(copy).constData(), &st), 0) << copy.toStdString();
      EXPECT_EQ(st.st_mode & 07777, m.copy)
          << copy.toStdString() << " " << std::oct << (st.st_mode & 07777);
    }
    struct stat dir {};
    ASSERT_EQ(::stat(QFile::encodeName(Path(f.folder) + "/dir").constData(), &dir), 0);
    EXPECT_EQ(dir.st_mode & 07777, 0700u) << f.folder;
  }
}

}  // namespace
