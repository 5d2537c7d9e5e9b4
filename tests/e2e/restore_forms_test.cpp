// korvane -restore brings back what korvane -force stored, from every form a backup
// takes: each file's and folder's mode, time and name bytes, empty folders included;
// a per-folder zip restore chosen by a mask or by one dated archive finds the newest
// version in every folder's archives.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/testing/python_runner.h"
#include "tests/e2e/korvane_run.h"

namespace {

using testing::HasSubstr;

// An even number of seconds: zip entries keep their times in two-second steps.
constexpr qint64 kTime = 1'600'000'000;

// Fills argv[1] with files and folders of distinct modes and times (argv[2] + a few
// seconds each): a private file, a script, a read-only file, two names that are not
// UTF-8 (one whose bytes read as other characters in the zip code page), a private
// folder, an empty folder.
const char* const kMakeTree = R"(
import os, sys
src, t = os.fsencode(sys.argv[1]), int(sys.argv[2])
for d in (b'secret', b'hollow', b'sub'):
    os.makedirs(os.path.join(src, d))
files = ((b'a.txt', 0o644), (b'private', 0o600), (b'run.sh', 0o755), (b'bad\xffname.txt', 0o640),
         (b'old\x81dos.txt', 0o644), (b'secret/z', 0o600), (b'sub/q.txt', 0o444))
for i, (rel, mode) in enumerate(files):
    p = os.path.join(src, rel)
    with open(p, 'wb') as f: f.write(b'the file ' + rel)
    os.chmod(p, mode)
    os.utime(p, (t + 2 * i, t + 2 * i))
for i, (rel, mode) in enumerate(((b'secret', 0o700), (b'hollow', 0o750), (b'sub', 0o755))):
    p = os.path.join(src, rel)
    os.chmod(p, mode)
    os.utime(p, (t + 100 + 2 * i, t + 100 + 2 * i))
)";

// Compares every file and folder below argv[1] with the one of the same name bytes
// below argv[2]: kind, permission bits, whole-second modification time and contents;
// one line for each difference.
const char* const kCompareTree = R"(
import os, stat, sys
src, out = os.fsencode(sys.argv[1]), os.fsencode(sys.argv[2])
for root, dirs, files in os.walk(src):
    for name in dirs + files:
        a = os.path.join(root, name)
        rel = os.path.relpath(a, src)
        b = os.path.join(out, rel)
        if not os.path.lexists(b):
            print('missing', rel); continue
        sa, sb = os.lstat(a), os.lstat(b)
        if stat.S_IFMT(sa.st_mode) != stat.S_IFMT(sb.st_mode): print('kind', rel)
        if stat.S_IMODE(sa.st_mode) != stat.S_IMODE(sb.st_mode):
            print('mode', rel, oct(stat.S_IMODE(sa.st_mode)), oct(stat.S_IMODE(sb.st_mode)))
        if int(sa.st_mtime) != int(sb.st_mtime): print('time', rel, int(sa.st_mtime), int(sb.st_mtime))
        if stat.S_ISREG(sa.st_mode) and open(a, 'rb').read() != open(b, 'rb').read(): print('content', rel)
)";

class RestoreForms : public KorvaneRun {
 protected:
  // Restores with the [Restore] lines given; korvane's exit code.
  int Restore(const QStringList& lines) { return RunRestoreTask(lines, Environment()); }

  std::string Differences(const QString& src, const QString& out) {
    const TPythonResult r = RunPython(kCompareTree, {src, out});
    EXPECT_TRUE(r.ok()) << r.err.toStdString();
    return r.out.toStdString();
  }
};

TEST_F(RestoreForms, EveryFormGivesBackModesTimesNamesAndEmptyFolders) {
  const TPythonResult made = RunPython(kMakeTree, {Path("src"), QString::number(kTime)});
  ASSERT_TRUE(made.ok()) << made.err.toStdString();
  const QString stored = "Password=" + ProtectPassword("pass word");
  const QString src = Path("src");
  const struct {
    const char* form;
    QStringList backup;   // the task's keys besides its destination
    QString source;       // the restore's source below the backup folder
    QStringList restore;  // the restore's keys besides its source and folder
    QString tree;         // where the source tree lies below the restore's folder
  } cases[] = {
      {"plain", {"DestMode=2", "Compress=0"}, "", {}, ""},
      {"gzip", {"DestMode=2", "Compress=1"}, "", {}, ""},
      {"encrypted", {"DestMode=2", "Compress=0", "Encrypt=1", "FixPassword=1", stored}, "", {}, ""},
      {"gzip encrypted",
       {"DestMode=2", "Compress=1", "Encrypt=1", "FixPassword=1", stored},
       "",
       {},
       ""},
      {"zip per file", {"DestMode=2", "Compress=1", "CompressAsZip=1"}, "", {}, ""},
      {"one zip", {"DestMode=4", "Compress=1", "ZipName=Run"}, "/Run.zip", {"RestoreMode=2"}, src},
      {"one zip, sealed names",
       {"DestMode=5", "Compress=1", "ZipName=-Set", "Encrypt=1", "EncryptFilenames=1",
        "FixPassword=1", stored},
       "/src-Set.zip",
       {"RestoreMode=2"},
       ""},
      {"zip per folder",
       {"DestMode=7", "Compress=1", "ZipName=Run"},
       src + "/Run.zip",
       {"RestoreMode=1"},
       ""},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.form);
    const QString backup = Path(QStringLiteral("backup%1").arg(n));
    const QString out = Path(QStringLiteral("out%1").arg(n++));
    ASSERT_EQ(Korvane(Task(QStringList{"Destination=" + backup} + c.backup, {src})), 0)
        << m_output.toStdString() << Log();
    ASSERT_EQ(Restore(QStringList{"Source=" + backup + c.source, "DestDir=" + out, "UnCompress=3",
                                  "EmptyDirs=1", stored} +
                      c.restore),
              0)
        << m_output.toStdString() << RestoreLog();
    EXPECT_EQ(Differences(src, out + c.tree), "");
  }
}

// Links planted in the restore's folder: one in the place of a folder of the backup (to
// a folder outside) and one in the place of a file (to a file outside). The first is
// refused with error lines and left as it is; the second is replaced by the file, never
// written through. Nothing outside changes, whatever the form of the backup.
TEST_F(RestoreForms, LinksPlantedInTheTargetAreNeverWrittenThrough) {
  WriteFile(Path("src/top.txt"), "top");
  WriteFile(Path("src/sub/q.txt"), "q");
  WriteFile(Path("src/sub/deep/d.txt"), "d");
  WriteFile(Path("outside/q.txt"), "precious");
  WriteFile(Path("outside/file"), "kept");
  const auto listing = [this] {
    const TPythonResult r = RunPython(R"(
import hashlib, os, sys
top = os.fsencode(sys.argv[1])
for root, dirs, files in sorted(os.walk(top)):
    for name in sorted(dirs + files):
        p = os.path.join(root, name)
        st = os.lstat(p)
        digest = hashlib.sha256(open(p, 'rb').read()).hexdigest() if os.path.isfile(p) else '-'
        print(os.path.relpath(p, top), oct(st.st_mode), st.st_mtime_ns, digest)
)",
                                      {Path("outside")});
    EXPECT_TRUE(r.ok()) << r.err.toStdString();
    return r.out.toStdString();
  };
  const std::string before = listing();
  const struct {
    const char* form;
    QStringList backup;
    QString source;
    QStringList restore;
  } cases[] = {
      {"plain", {"DestMode=2", "Compress=0"}, "", {}},
      {"gzip", {"DestMode=2", "Compress=1"}, "", {}},
      {"one zip", {"DestMode=5", "Compress=1", "ZipName=-Set"}, "/src-Set.zip", {"RestoreMode=2"}},
      {"zip per folder",
       {"DestMode=7", "Compress=1", "ZipName=Run"},
       Path("src") + "/Run.zip",
       {"RestoreMode=1"}},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.form);
    const QString backup = Path(QStringLiteral("backup%1").arg(n));
    const QString out = Path(QStringLiteral("out%1").arg(n++));
    ASSERT_EQ(Korvane(Task(QStringList{"Destination=" + backup} + c.backup, {Path("src")})), 0)
        << Log();
    ASSERT_TRUE(QDir().mkpath(out));
    ASSERT_TRUE(QFile::link(Path("outside"), out + "/sub"));
    ASSERT_TRUE(QFile::link(Path("outside/file"), out + "/top.txt"));
    EXPECT_EQ(Restore(QStringList{"Source=" + backup + c.source, "DestDir=" + out, "UnCompress=3",
                                  "Overwrite=0"} +
                      c.restore),
              4)
        << RestoreLog();
    EXPECT_EQ(listing(), before);
    EXPECT_EQ(QFileInfo(out + "/sub").symLinkTarget(), Path("outside"));
    EXPECT_FALSE(QFileInfo(out + "/top.txt").isSymLink());
    EXPECT_EQ(ReadFile(out + "/top.txt"), "top");
    EXPECT_THAT(RestoreLog(), HasSubstr("***"));
  }
}

}  // namespace
