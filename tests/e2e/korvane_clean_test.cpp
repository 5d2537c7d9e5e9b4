// korvane -clean on trees whose file times the tests set: subjects, ages, types and
// name filters leave exactly the expected files; security copies, synchronisation,
// the free-space target, empty folders, links, the Trash and the exit codes.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>

#include "engine/net/testing/smtp_sink.h"
#include "platform/testing/peer_tool.h"
#include "platform/testing/python_runner.h"
#include "platform/testing/qt_printers.h"
#include "tests/e2e/korvane_run.h"

namespace {

using testing::HasSubstr;

// File times are whole seconds since the epoch, so an age in days times this gives the offset to
// subtract from now.
constexpr qint64 kDay = 86400;

// A test builds a tree with Old, runs korvane on it through Clean, and compares what Left finds
// with the expected names. The log file and m_output describe the latest Clean call alone, so
// check them before the next call.
class KorvaneClean : public KorvaneRun {
 protected:
  // Cleans with the task's [Cleanup] lines; korvane's exit code.
  int Clean(const QStringList& lines, const QStringList& extra = {}) {
    // The text stays open at its end, so an entry of lines may hold line breaks and even begin
    // another section, as the report mail test does with [Mail]. Such an entry has to come last,
    // or the keys after it would land in that section.
    QString text = "[Cleanup]\nLogFile=3\nLogName=" + Path("clog.txt") + "\n";
    for (const QString& line : lines) text += line + "\n";
    WriteFile(Path("c.cuj"), text.toUtf8());
    // A log left by an earlier Clean in the same test could satisfy a check meant for this run.
    QFile::remove(Path("clog.txt"));
    QProcess p;
    p.setProcessEnvironment(CleanEnvironment());
    const QStringList args =
        QStringList{"-clean", "-prompt:quiet"} + extra + QStringList{Path("c.cuj")};
    // setpriv changes user, group and supplementary groups and then becomes korvane, so the exit
    // code read below is still korvane's. Without the drop, a test run by root could delete files
    // whatever their permissions are.
    if (AsNobody)
      p.start("setpriv", QStringList{"--reuid=65534", "--regid=65534", "--clear-groups",
                                     QStringLiteral(KORVANE_EXE)} +
                             args);
    else
      p.start(QStringLiteral(KORVANE_EXE), args);
    // An EXPECT, because the ASSERT macros return without a value and cannot be used in a function
    // that returns int.
    EXPECT_TRUE(p.waitForFinished(300000));
    m_output = p.readAllStandardOutput() + p.readAllStandardError();
    // The exit code means something only after a normal exit. A crash gives -1, which no test
    // expects, so it cannot pass for a result.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  }
  // The scratch home's data folder holds the home Trash.
  QProcessEnvironment CleanEnvironment() const {
    // Clean and the trash-list process both get this environment, so they look at the same Trash,
    // and the Trash of the user running the tests stays out of it.
    QProcessEnvironment env = Environment();
    env.insert("XDG_DATA_HOME", Path("home/.local/share"));
    return env;
  }
  std::string CleanLog() const {
    return QString::fromUtf8(ReadFile(Path("clog.txt"))).toStdString();
  }

  // A file of size bytes whose modification time lies age days before now.
  void Old(const QString& rel, qint64 ageDays, int size = 1) {
    // Writing sets the modification time to now, so the age has to be set afterwards. Creating the
    // file also renews the time of its folder, so a test that needs an old folder must age the
    // folder after its files.
    WriteFile(Path(rel), QByteArray(size, 'x'));
    const qint64 t = QDateTime::currentSecsSinceEpoch() - ageDays * kDay;
    // Access and modification time get the same value: with ageDays 30 that is now minus 2,592,000
    // seconds.
    const struct utimbuf times { t, t };
    ASSERT_EQ(::utime(QFile::encodeName(Path(rel)).constData(), &times), 0);
  }
  // The files and links left below rel, sorted, relative to it.
  QStringList Left(const QString& rel) const {
    QStringList names;
    // Without the FollowSymlinks flag the iterator doesn't enter linked folders. Plain folders
    // aren't listed, so an empty result says nothing about empty folders; tests check those with
    // QDir.
    QDirIterator it(Path(rel), QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) names << QDir(Path(rel)).relativeFilePath(it.next());
    // The iterator promises no order. The expected lists are written in this order, by character
    // code, which puts "$TimeStamp.kvu" before "d/new.txt".
    names.sort();
    return names;
  }
};

// Each row adds its keys to the same six files. With 10 days, old.txt (30) and d/old.doc (12) are
// due; with 3 weeks, which is 21 days, old.txt alone is. "DOC" in the fourth row must match
// old.doc regardless of case, and "old.*" in the fifth must match by file name in subfolders too.
TEST_F(KorvaneClean, SubjectsAgesTypesAndNameFiltersLeaveTheExpectedFiles) {
  struct TCase {
    QStringList keys;
    QStringList left;
    const char* what;
  } cases[] = {
      {{"Mode=1", "TimeCount=10"},
       {"$TimeStamp.kvu", "d/new.txt", "new.txt", "x.txt.bak"},
       "older than 10 days"},
      {{"Mode=2", "TimeCount=3"},
       {"$TimeStamp.kvu", "d/new.txt", "d/old.doc", "new.txt", "x.txt.bak"},
       "older than 3 weeks"},
      {{"Mode=1", "TimeCount=10", "Types=1", "TypeList=doc"},
       {"$TimeStamp.kvu", "d/new.txt", "new.txt", "old.txt", "x.txt.bak"},
       "only doc"},
      {{"Mode=1", "TimeCount=10", "Types=2", "TypeList=DOC"},
       {"$TimeStamp.kvu", "d/new.txt", "d/old.doc", "new.txt", "x.txt.bak"},
       "all except doc"},
      {{"Mode=1", "TimeCount=10", "FilterMode=2", "Filter=old.*"},
       {"$TimeStamp.kvu", "d/new.txt", "d/old.doc", "new.txt", "old.txt", "x.txt.bak"},
       "all except old.*"},
      {{"Mode=0", "TimeCount=1"}, {"$TimeStamp.kvu", "x.txt.bak"}, "all"},
  };
  for (const TCase& c : cases) {
    // A run deletes files, so each row needs the full tree again; otherwise a file removed by an
    // earlier row would be missing here.
    QDir(Path("bk")).removeRecursively();
    Old("bk/old.txt", 30);
    Old("bk/new.txt", 2);
    Old("bk/d/old.doc", 12);
    Old("bk/d/new.txt", 0);
    Old("bk/x.txt.bak", 100);
    // At 400 days this is the oldest file, yet it's in the expected list of each row, even the one
    // without an age limit: a clean-up leaves it alone.
    Old("bk/$TimeStamp.kvu", 400);
    // These keys make x.txt.bak a security copy. No Subject is given, and in that case security
    // copies stay, so the file survives at 100 days.
    const QStringList keys =
        QStringList{"Directory=" + Path("bk"), "BakFiles=1", "BakSuffix=bak"} + c.keys;
    ASSERT_EQ(Clean(keys), 0) << c.what << CleanLog();
    EXPECT_EQ(Left("bk"), c.left) << c.what << CleanLog();
  }
}

// Three runs work on the same tree in turn, each starting from what the one before left, so their
// order matters: five files, then four, then two, then none.
TEST_F(KorvaneClean, SecurityCopiesByNameAndByDatedFolder) {
  Old("bk/a.txt", 100);
  Old("bk/a.txt.bak", 1);
  Old("bk/bak~2024-01-05/b.txt", 1);
  Old("bk/bak~2024-01-05/sub/c.txt", 1);
  // Today's date in the name keeps this folder within any limit of months, while the folder of
  // 2024-01-05 is past it. The files in both are one day old, so a difference between the two can
  // come only from the names.
  Old(QStringLiteral("bk/bak~%1/d.txt").arg(QDate::currentDate().toString("yyyy-MM-dd")), 1);
  const QStringList sec{"Directory=" + Path("bk"), "BakFiles=1", "BakSuffix=bak", "BakDirs=1",
                        "BakPrefix=bak~"};
  // "Files" keeps every security copy.
  ASSERT_EQ(Clean(sec + QStringList{"Mode=0", "TimeCount=1"}), 0) << CleanLog();
  // Left are a.txt.bak, b.txt and sub/c.txt in the 2024 folder, and d.txt in today's folder.
  EXPECT_EQ(Left("bk").size(), 4) << CleanLog();
  EXPECT_FALSE(QFile::exists(Path("bk/a.txt")));
  // "Only security backups" older than 2 months takes the dated folder whole, and
  // the copy by name only with its age.
  ASSERT_EQ(Clean(sec + QStringList{"Subject=2", "Mode=0", "TimeCount=1",
                                    "SecOptions=" + QString::number(0x10000 | 0x1000 | 2)}),
            0)
      << CleanLog();
  EXPECT_FALSE(QDir(Path("bk/bak~2024-01-05")).exists()) << CleanLog();
  EXPECT_TRUE(QFile::exists(Path("bk/a.txt.bak")));
  // The two are a.txt.bak, one day old, and d.txt in the folder that carries today's date.
  EXPECT_EQ(Left("bk").size(), 2) << CleanLog();
  // Without the age option every security copy goes.
  ASSERT_EQ(Clean(sec + QStringList{"Subject=2", "Mode=0", "TimeCount=1"}), 0) << CleanLog();
  EXPECT_EQ(Left("bk"), QStringList()) << CleanLog();
}

// All files are equally old and Mode=0 sets no age limit, so the comparison with orig alone
// decides. zipped.txt.gz goes because orig holds neither zipped.txt nor zipped.txt.gz.
TEST_F(KorvaneClean, SynchronisationDeletesOnlyFilesWhoseSourceIsGone) {
  Old("bk/keep.txt", 50);
  Old("bk/gone.txt", 50);
  Old("bk/sub/gone2.txt", 50);
  Old("bk/zipped.txt.gz", 50);
  WriteFile(Path("orig/keep.txt"), "k");
  // This makes orig/sub exist without a gone2.txt, so a matching folder isn't enough to keep a
  // file.
  WriteFile(Path("orig/sub/other"), "o");
  ASSERT_EQ(Clean({"Directory=" + Path("bk"), "Mode=0", "TimeCount=1", "Sync=2",
                   "SyncDir=" + Path("orig")}),
            0)
      << CleanLog();
  EXPECT_EQ(Left("bk"), QStringList{"keep.txt"}) << CleanLog();
}

// 0x186A0 is 100,000 bytes. Deleting a frees 60,000, which is too little; b brings it to 110,000,
// which is enough, so c and d stay although no age limit protects them.
TEST_F(KorvaneClean, TheFreeSpaceTargetTakesTheOldestFirst) {
  Old("bk/a", 30, 60000);
  Old("bk/b", 20, 50000);
  Old("bk/c", 10, 30000);
  Old("bk/d", 5, 1000);
  ASSERT_EQ(Clean({"Directory=" + Path("bk"), "Mode=0", "TimeCount=1", "FreeSpace=1",
                   "SpaceSize=0x186A0"}),
            0)
      << CleanLog();
  EXPECT_EQ(Left("bk"), (QStringList{"c", "d"})) << CleanLog();
  // An invalid size is an invalid task: 6, nothing deleted.
  EXPECT_EQ(
      Clean({"Directory=" + Path("bk"), "Mode=0", "TimeCount=1", "FreeSpace=1", "SpaceSize=much"}),
      6);
  EXPECT_THAT(CleanLog(), HasSubstr("Invalid task configuration"));
  // Still c and d, the state the first run left behind.
  EXPECT_EQ(Left("bk").size(), 2);
}

// Folder b becomes empty only once c is gone, so folders have to be tried from the deepest
// upwards. Folder a stays because of keep.txt, which is one day old.
TEST_F(KorvaneClean, EmptyFoldersGoBottomUpAndLinksStayWhole) {
  Old("bk/a/b/c/old.txt", 30);
  Old("bk/a/keep.txt", 1);
  Old("bk/e/old.txt", 30);
  Old("target/inside.txt", 30);
  // The file behind this link is 30 days old and so due by age; it would be lost if the clean-up
  // walked through the link.
  ASSERT_EQ(::symlink(QFile::encodeName(Path("target")).constData(),
                      QFile::encodeName(Path("bk/linked")).constData()),
            0);
  ASSERT_EQ(::symlink(QFile::encodeName(Path("target/inside.txt")).constData(),
                      QFile::encodeName(Path("bk/filelink")).constData()),
            0);
  // The link's own time decides, never its target's.
  const qint64 t = QDateTime::currentSecsSinceEpoch() - 30 * kDay;
  const struct timespec times[2] = {{t, 0}, {t, 0}};
  // AT_SYMLINK_NOFOLLOW sets the time of the link itself; without it the call would change
  // target/inside.txt and leave the link looking new. The folder link gets no such time and stays
  // recent.
  ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(Path("bk/filelink")).constData(), times,
                        AT_SYMLINK_NOFOLLOW),
            0);
  ASSERT_EQ(Clean({"Directory=" + Path("bk"), "Mode=1", "TimeCount=10", "EmptyRoot=0"}), 0)
      << CleanLog();
  EXPECT_FALSE(QDir(Path("bk/a/b")).exists());
  EXPECT_FALSE(QDir(Path("bk/e")).exists());
  EXPECT_TRUE(QFile::exists(Path("bk/a/keep.txt")));
  EXPECT_TRUE(QFile::exists(Path("target/inside.txt")));
  // isSymLink looks at the link itself, whereas QFile::exists would answer for the target.
  EXPECT_TRUE(QFileInfo(Path("bk/linked")).isSymLink());
  // The old file link went as a link, its target stayed.
  EXPECT_FALSE(QFileInfo(Path("bk/filelink")).isSymLink());
  // Everything old and empty goes; the root stays when asked.
  Old("bk/a/keep.txt", 30);
  // Removes the link, not the folder behind it. Left in place, it would keep bk from becoming
  // empty.
  QFile::remove(Path("bk/linked"));
  ASSERT_EQ(Clean({"Directory=" + Path("bk"), "Mode=1", "TimeCount=10", "EmptyRoot=0"}), 0)
      << CleanLog();
  EXPECT_TRUE(QDir(Path("bk")).exists());
  EXPECT_TRUE(QDir(Path("bk")).isEmpty());
  // The same task without EmptyRoot=0 now removes the root as well, once its last file is gone.
  Old("bk/last.txt", 30);
  ASSERT_EQ(Clean({"Directory=" + Path("bk"), "Mode=1", "TimeCount=10"}), 0) << CleanLog();
  EXPECT_FALSE(QDir(Path("bk")).exists());
}

// Both files in the root folders are one day old, so the age of the folder itself decides. The
// link is as old as bk/2020 and still has to stay, together with its target.
TEST_F(KorvaneClean, RootDirectoriesByAgeKeepALinkedFolder) {
  Old("bk/2020/a.txt", 1);
  Old("bk/2026/b.txt", 1);
  Old("target/t.txt", 1);
  ASSERT_EQ(::symlink(QFile::encodeName(Path("target")).constData(),
                      QFile::encodeName(Path("bk/linked")).constData()),
            0);
  // This has to follow the creation of the files, since adding an entry renews a folder's time.
  // 400 days lies beyond the limit that Mode=4 with TimeCount=1 sets.
  for (const char* dir : {"bk/2020", "bk/linked"}) {
    const qint64 t = QDateTime::currentSecsSinceEpoch() - 400 * kDay;
    const struct timespec times[2] = {{t, 0}, {t, 0}};
    ASSERT_EQ(
        ::utimensat(AT_FDCWD, QFile::encodeName(Path(dir)).constData(), times, AT_SYMLINK_NOFOLLOW),
        0);
  }
  ASSERT_EQ(Clean({"Directory=" + Path("bk"), "Subject=1", "Mode=4", "TimeCount=1"}), 0)
      << CleanLog();
  EXPECT_FALSE(QDir(Path("bk/2020")).exists()) << CleanLog();
  EXPECT_TRUE(QFile::exists(Path("bk/2026/b.txt")));
  EXPECT_TRUE(QFile::exists(Path("target/t.txt")));
  EXPECT_TRUE(QFileInfo(Path("bk/linked")).isSymLink());
  // The count shows that the link wasn't taken for a deleted folder.
  EXPECT_THAT(CleanLog(), HasSubstr("1 directory deleted"));
}

// The names cover a plain one, a blank, and a percent sign. The last matters because "%" is the
// escape character of the Path entry, so it has to be escaped itself to decode back to 100%.txt.
TEST_F(KorvaneClean, TheTrashTakesEveryNameWithItsOriginalPath) {
  QDir().mkpath(Path("home/.local/share"));
  Old("bk/plain.txt", 30);
  Old("bk/with blank.txt", 30);
  Old("bk/100%.txt", 30);
  ASSERT_EQ(
      Clean({"Directory=" + Path("bk"), "Mode=1", "TimeCount=10", "UseRecycler=1", "EmptyRoot=0"}),
      0)
      << CleanLog();
  EXPECT_EQ(Left("bk"), QStringList()) << CleanLog();
  EXPECT_THAT(CleanLog(), HasSubstr("File was moved to Recycle Bin: \"with blank.txt\""));
  // trash-list is a separate program, so this shows that another reader of the Trash finds the
  // entries too.
  QProcess list;
  list.setProcessEnvironment(CleanEnvironment());
  list.start("trash-list", {});
  ASSERT_TRUE(list.waitForFinished(60000));
  const std::string shown = list.readAllStandardOutput().toStdString();
  for (const char* name : {"plain.txt", "with blank.txt", "100%.txt"})
    EXPECT_THAT(shown, HasSubstr(Path("bk/").toStdString() + name)) << shown;
  // Each .trashinfo holds the absolute path and a DeletionDate; together they name
  // exactly the files deleted. (The encoding of the path bytes is the Trash writer's
  // own rule, tested with it.)
  const TPythonResult check = RunPython(R"(
import os, sys, re, urllib.parse
info = os.path.join(sys.argv[1], 'info')
found = set()
for name in os.listdir(info):
    lines = open(os.path.join(info, name), 'rb').read().decode('ascii').splitlines()
    assert lines[0] == '[Trash Info]', lines
    keys = dict(l.split('=', 1) for l in lines[1:] if '=' in l)
    assert re.fullmatch(r'\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d', keys['DeletionDate']), keys
    found.add(urllib.parse.unquote_to_bytes(keys['Path']))
bk = os.fsencode(sys.argv[2])
want = {bk + b'/' + n for n in (b'plain.txt', b'with blank.txt', b'100%.txt')}
assert found == want, (found, want)
)",
                                        {Path("home/.local/share/Trash"), Path("bk")});
  // A failed assert in the script ends Python with an error, and its traceback arrives in err.
  EXPECT_TRUE(check.ok()) << check.err.toStdString();
  EXPECT_FALSE(QFile::exists(Path("plain.txt")));
}

TEST_F(KorvaneClean, ExitCodesAndTheReportMail) {
  TSmtpSink sink;
  ASSERT_GT(sink.Port(), 0) << sink.Errors().toStdString();
  // One entry of lines that carries several: SendMail still belongs to [Cleanup], the rest forms
  // the [Mail] section pointing at the local sink.
  const QString mail = QStringLiteral(
                           "SendMail=1\n[Mail]\nSMTP=127.0.0.1\nPort=%1\nSender=kv@example.org\n"
                           "Recipients=admin@example.org")
                           .arg(sink.Port());
  EXPECT_EQ(Clean({"Directory=" + Path("missing"), "Mode=0", "TimeCount=1", mail}), 3);
  EXPECT_THAT(CleanLog(), HasSubstr("  *** Could not find directory: \"" +
                                    Path("missing").toStdString() + "\""));
  // No directory at all is an invalid task, unlike a missing one, which gives 3. This task has no
  // mail keys, so it adds nothing to the sink.
  EXPECT_EQ(Clean({"Mode=0", "TimeCount=1"}), 6);
  Old("bk/a.txt", 30);
  EXPECT_EQ(Clean({"Directory=" + Path("bk"), "Mode=1", "TimeCount=10", mail}), 0) << CleanLog();
  // One mail for the failed run with the missing directory and one for the successful run: a run
  // that fails this way still reports.
  ASSERT_EQ(sink.Messages().size(), 2);
  for (int i = 1; i <= 2; ++i)
    EXPECT_THAT(QString::fromUtf8(sink.RawMessage(i)).toStdString(), HasSubstr("Cleanup on ")) << i;
}

TEST_F(KorvaneClean, AFileTheRunMayNotDeleteIsAnError) {
  // Only root can start korvane under another user ID and keep a folder that this user may not
  // write to.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run korvane as another user";
  Old("bk/locked/a.txt", 30);
  Old("bk/free/b.txt", 30);
  // Opens the scratch tree to the other user, who has to reach the task and write the log. It must
  // come before the chmod of bk/locked, which it would otherwise undo.
  ASSERT_TRUE(RunTool("chmod", {"-R", "a+rwX", m_root}).ok());
  ASSERT_EQ(::chmod(QFile::encodeName(m_root).constData(), 0777), 0);
  // The folder stays root's: its file may not be deleted by anybody else.
  ASSERT_EQ(::chmod(QFile::encodeName(Path("bk/locked")).constData(), 0755), 0);
  AsNobody = true;
  // One file that can't be deleted makes the code 4 but doesn't stop the run: bk/free/b.txt still
  // goes.
  EXPECT_EQ(Clean({"Directory=" + Path("bk"), "Mode=1", "TimeCount=10"}), 4)
      << m_output.toStdString();
  EXPECT_THAT(m_output.toStdString(), HasSubstr("Error deleting file"));
  EXPECT_TRUE(QFile::exists(Path("bk/locked/a.txt")));
  EXPECT_FALSE(QFile::exists(Path("bk/free/b.txt")));
}

}  // namespace
