// What korvane -force leaves at the destination in the zip layouts: archives that stock
// readers check and that hold the sources byte for byte, split sets and numbered
// versions, AES archives, sources kept until their archive is complete, a full
// destination, and tasks refused by their rules.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <QDirIterator>
#include <QRegularExpression>
#include <csignal>
#include <map>

#include "engine/block_deflate.h"
#include "platform/testing/peer_tool.h"
#include "platform/testing/python_runner.h"
#include "platform/testing/qt_printers.h"
#include "tests/e2e/korvane_run.h"

namespace {

using testing::HasSubstr;

// Compares every file entry of the archive argv[1] with the file of that name below
// argv[2] and prints the entry names, folders with their "/", one a line.
const char* const kCompareScript = R"(
import sys, zipfile, os
z = zipfile.ZipFile(sys.argv[1])
if len(sys.argv) > 3: z.setpassword(sys.argv[3].encode())
for info in z.infolist():
    print(info.filename)
    if info.is_dir(): continue
    with open(os.path.join(sys.argv[2], info.filename), 'rb') as f:
        if z.read(info) != f.read(): sys.exit('differs: ' + info.filename)
)";

// size bytes that do not compress, different for each seed.
QByteArray Noise(qsizetype size, quint32 seed) {
  QByteArray bytes(size, '\0');
  for (char& c : bytes) {
    seed = seed * 1664525u + 1013904223u;
    c = static_cast<char>(seed >> 24);
  }
  return bytes;
}

// Relative paths of the files below folder, sorted.
QStringList FilesBelow(const QString& folder) {
  QStringList files;
  QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) files << it.next().mid(folder.size() + 1);
  files.sort();
  return files;
}

class KorvaneZip : public KorvaneRun {
 protected:
  // A memory file system of 1 MiB on folder, as long as the object lives: a
  // destination that fills up.
  struct TSmallDisk {
    explicit TSmallDisk(const QString& folder)
        : at(QFile::encodeName(folder)),
          mounted(::mount("tmpfs", at.constData(), "tmpfs", 0, "size=1m") == 0) {}
    ~TSmallDisk() {
      if (mounted) ::umount2(at.constData(), MNT_DETACH);
    }
    TSmallDisk(const TSmallDisk&) = delete;
    TSmallDisk& operator=(const TSmallDisk&) = delete;
    QByteArray at;
    bool mounted;
  };
  void MakeSources() {
    WriteFile(Path("src/a.txt"), "alpha\n");
    WriteFile(Path("src/empty.txt"), "");
    WriteFile(Path("src/sub/b.bin"), QByteArray(70000, 'b') + QByteArray::number(12345));
    WriteFile(Path("src/sub/deep/c.txt"), "gamma");
    QDir().mkpath(Path("src/hollow"));
  }

  // The archive passes every stock reader, and Python finds each file entry equal to
  // the file below base; the entry names.
  QStringList CheckArchive(const QString& archive, const QString& base) {
    EXPECT_TRUE(RunTool("unzip", {"-tq", archive}).ok()) << archive.toStdString();
    EXPECT_TRUE(RunTool(FindTool({"7z", "7zz"}), {"t", archive}).ok()) << archive.toStdString();
    EXPECT_TRUE(RunTool("bsdtar", {"-tf", archive}).ok()) << archive.toStdString();
    const TPythonResult r = RunPython(kCompareScript, {archive, base});
    EXPECT_TRUE(r.ok()) << archive.toStdString() << r.err.toStdString();
    QStringList names = QString::fromUtf8(r.out).split('\n', Qt::SkipEmptyParts);
    names.sort();
    return names;
  }

  // The zip name as the editor writes it: "Run", or "-Set" behind each root folder's name
  // in layout 5; the user's pattern is never the one taken.
  QString ZipTask(const QString& dest, int layout, const QStringList& more = {}) {
    return Task(QStringList{"Destination=" + Path(dest), QStringLiteral("DestMode=%1").arg(layout),
                            "Compress=1", "Verify=1", "ZipDefault=Unused",
                            layout == 5 ? "ZipName=-Set" : "ZipName=Run"} +
                    more,
                {Path("src")});
  }
};

TEST_F(KorvaneZip, EveryLayoutWritesArchivesThatStockReadersCheck) {
  MakeSources();
  const QString src = Path("src").mid(1);  // the sources below the root, as layout 4 names them
  // Layout 4: one archive named after the pattern, names below the root.
  ASSERT_EQ(Korvane(ZipTask("d4", 4)), 0) << Log();
  EXPECT_EQ(FilesBelow(Path("d4")), QStringList{"Run.zip"});
  EXPECT_EQ(
      CheckArchive(Path("d4/Run.zip"), "/"),
      (QStringList{src + "/", src + "/a.txt", src + "/empty.txt", src + "/hollow/", src + "/sub/",
                   src + "/sub/b.bin", src + "/sub/deep/", src + "/sub/deep/c.txt"}));
  // Layout 5: the source's last name and the pattern from its "-"; names below it.
  ASSERT_EQ(Korvane(ZipTask("d5", 5)), 0) << Log();
  EXPECT_EQ(FilesBelow(Path("d5")), QStringList{"src-Set.zip"});
  EXPECT_EQ(CheckArchive(Path("d5/src-Set.zip"), Path("src")),
            (QStringList{"a.txt", "empty.txt", "hollow/", "sub/", "sub/b.bin", "sub/deep/",
                         "sub/deep/c.txt"}));
  // Layouts 6 and 7: an archive in each folder that has files, where layouts 0 and 1
  // put them; the empty subfolder has none.
  for (const auto& [layout, root] :
       {std::pair{6, QString("d6/Drv")}, std::pair{7, QString("d7")}}) {
    ASSERT_EQ(Korvane(ZipTask(root.left(2), layout)), 0) << Log();
    const QString mirror = Path(root) + Path("src");
    EXPECT_EQ(FilesBelow(mirror), (QStringList{"Run.zip", "sub/Run.zip", "sub/deep/Run.zip"}))
        << layout;
    EXPECT_EQ(CheckArchive(mirror + "/Run.zip", Path("src")), (QStringList{"a.txt", "empty.txt"}));
    EXPECT_EQ(CheckArchive(mirror + "/sub/Run.zip", Path("src/sub")), QStringList{"b.bin"});
    EXPECT_EQ(CheckArchive(mirror + "/sub/deep/Run.zip", Path("src/sub/deep")),
              QStringList{"c.txt"});
  }
}

// The editor writes the zip name under ZipName; a task file without it (or with it empty)
// names the archive by the user's pattern, ZipDefault, as older files were run.
TEST_F(KorvaneZip, TheZipNameNamesTheArchiveAndZipDefaultStandsInForAMissingOne) {
  MakeSources();
  const struct {
    QStringList keys;
    const char* archive;
  } cases[] = {
      {{"ZipDefault=Run", "ZipName=Mine"}, "Mine.zip"},
      {{"ZipDefault=Run"}, "Run.zip"},
      {{"ZipDefault=Run", "ZipName="}, "Run.zip"},
      {{}, nullptr},
  };
  int n = 0;
  for (const auto& c : cases) {
    const QString dest = Path(QStringLiteral("d%1").arg(n++));
    ASSERT_EQ(Korvane(Task(QStringList{"Destination=" + dest, "DestMode=4", "Compress=1"} + c.keys,
                           {Path("src")})),
              0)
        << Log();
    const QStringList files = FilesBelow(dest);
    ASSERT_EQ(files.size(), 1);
    if (c.archive)
      EXPECT_EQ(files.first(), c.archive);
    else
      EXPECT_TRUE(
          QRegularExpression("^KV-Zip-\\d{4}-\\d\\d-\\d\\d\\.zip$").match(files.first()).hasMatch())
          << files.first().toStdString();
  }
}

TEST_F(KorvaneZip, EmptyFoldersLeaveNoEntryWhenTheTaskLeavesThemOut) {
  MakeSources();
  ASSERT_EQ(Korvane(ZipTask("d5", 5, {"EmptyDirs=1"})), 0) << Log();
  EXPECT_EQ(
      CheckArchive(Path("d5/src-Set.zip"), Path("src")),
      (QStringList{"a.txt", "empty.txt", "sub/", "sub/b.bin", "sub/deep/", "sub/deep/c.txt"}));
}

TEST_F(KorvaneZip, SplitSetsRotateAsVersionsAndLeaveNoOlderSegment) {
  for (int i = 0; i < 12; ++i)
    WriteFile(Path(QStringLiteral("src/n%1.bin").arg(i)), Noise(30000, i));
  const QString task = ZipTask("d", 4, {"ZipSize=100000", "BakFiles=1", "BakSuffix=v#3"});
  for (int run = 0; run < 5; ++run) ASSERT_EQ(Korvane(task), 0) << Log();
  const QStringList files = FilesBelow(Path("d"));
  for (const QString& set :
       {QString("Run"), QString("Run.v01"), QString("Run.v02"), QString("Run.v03")}) {
    EXPECT_TRUE(files.contains(set + ".zip")) << set.toStdString();
    EXPECT_TRUE(files.contains(set + ".z01")) << set.toStdString();
  }
  EXPECT_FALSE(files.contains("Run.v04.zip"));
  EXPECT_EQ(QFileInfo(Path("d/Run.z01")).size(), 100000);
  // The set joined by zip tests clean.
  ASSERT_TRUE(RunTool("zip", {"-s", "0", Path("d/Run.zip"), "--out", Path("joined.zip")}).ok());
  EXPECT_TRUE(RunTool("unzip", {"-tq", Path("joined.zip")}).ok());
  // A later run with fewer segments leaves none of the longer set beside it.
  const int segments = static_cast<int>(files.filter(QRegularExpression("^Run\\.z\\d\\d$")).size());
  ASSERT_GE(segments, 3);
  for (int i = 2; i < 12; ++i) QFile::remove(Path(QStringLiteral("src/n%1.bin").arg(i)));
  ASSERT_EQ(Korvane(task), 0) << Log();
  EXPECT_FALSE(
      QFileInfo::exists(Path(QStringLiteral("d/Run.z%1").arg(segments, 2, 10, QChar('0')))));
  ASSERT_TRUE(RunTool("zip", {"-s", "0", Path("d/Run.zip"), "--out", Path("joined2.zip")}).ok());
  EXPECT_TRUE(RunTool("unzip", {"-tq", Path("joined2.zip")}).ok());
  EXPECT_TRUE(FilesBelow(Path("d")).filter(".tmp").isEmpty());
}

TEST_F(KorvaneZip, IncrementalAndDifferentialArchivesHoldExactlyTheChanges) {
  MakeSources();
  const QString task = ZipTask("d", 5);
  ASSERT_EQ(Korvane(task, {"-mode:full"}), 0) << Log();
  EXPECT_EQ(CheckArchive(Path("d/src-Set.zip"), Path("src")).filter(QRegularExpression("[^/]$")),
            (QStringList{"a.txt", "empty.txt", "sub/b.bin", "sub/deep/c.txt"}));
  WriteFile(Path("src/a.txt"), "alpha, changed\n");
  ASSERT_EQ(Korvane(task, {"-mode:differential"}), 0) << Log();
  EXPECT_EQ(CheckArchive(Path("d/src-Set.zip"), Path("src")).filter(QRegularExpression("[^/]$")),
            QStringList{"a.txt"});
  WriteFile(Path("src/sub/deep/c.txt"), "gamma, changed");
  ASSERT_EQ(Korvane(task, {"-mode:differential"}), 0) << Log();
  EXPECT_EQ(CheckArchive(Path("d/src-Set.zip"), Path("src")).filter(QRegularExpression("[^/]$")),
            (QStringList{"a.txt", "sub/deep/c.txt"}));
  ASSERT_EQ(Korvane(task, {"-mode:incremental"}), 0) << Log();
  EXPECT_EQ(CheckArchive(Path("d/src-Set.zip"), Path("src")).filter(QRegularExpression("[^/]$")),
            (QStringList{"a.txt", "sub/deep/c.txt"}));
  ASSERT_EQ(Korvane(task, {"-mode:incremental"}), 0) << Log();
  EXPECT_TRUE(CheckArchive(Path("d/src-Set.zip"), Path("src"))
                  .filter(QRegularExpression("[^/]$"))
                  .isEmpty());
}

TEST_F(KorvaneZip, VersionsFollowTheHistorySettings) {
  WriteFile(Path("src/a.txt"), "alpha");
  // Up to three versions, those older than a week dropped beyond the first.
  const QString aged = ZipTask("aged", 4, {"BakFiles=1", "BakSuffix=v#3/1/1"});
  for (int run = 0; run < 3; ++run) ASSERT_EQ(Korvane(aged), 0) << Log();
  EXPECT_EQ(FilesBelow(Path("aged")), (QStringList{"Run.v01.zip", "Run.v02.zip", "Run.zip"}));
  for (const char* v : {"aged/Run.v01.zip", "aged/Run.v02.zip"})
    ASSERT_TRUE(RunTool("touch", {"-d", "20 days ago", Path(v)}).ok());
  ASSERT_EQ(Korvane(aged), 0) << Log();
  EXPECT_EQ(FilesBelow(Path("aged")), (QStringList{"Run.v01.zip", "Run.zip"}));
  // Fewer than two versions: the previous archive is replaced.
  const QString single = ZipTask("single", 4, {"BakFiles=1", "BakSuffix=v#"});
  for (int run = 0; run < 2; ++run) ASSERT_EQ(Korvane(single), 0) << Log();
  EXPECT_EQ(FilesBelow(Path("single")), QStringList{"Run.zip"});
}

TEST_F(KorvaneZip, AesArchivesOpenOnlyWithTheirPasswordAndHideTheirNames) {
  WriteFile(Path("src/secret-name.txt"), "the content\n");
  const QString stored = "Password=" + ProtectPassword("pass word");
  const QString tool = FindTool({"7z", "7zz"});
  const struct {
    const char* key;
    const char* strength;
  } cases[] = {{"Encrypt=1", "AES-128"}, {"Encrypt=3", "AES-256"}, {"Encrypt=2", "AES-128"}};
  for (const auto& c : cases) {
    const QString dest = QString("d-") + c.key[8];
    ASSERT_EQ(Korvane(ZipTask(dest, 5, {c.key, "FixPassword=1", stored, "EncryptFilenames=1"})), 0)
        << Log();
    const QString archive = Path(dest + "/src-Set.zip");
    EXPECT_TRUE(RunTool(tool, {"t", "-ppass word", archive}).ok()) << c.key;
    EXPECT_FALSE(RunTool(tool, {"t", "-pwrong", archive}).ok()) << c.key;
    EXPECT_THAT(RunTool(tool, {"l", "-slt", "-ppass word", archive}).out.toStdString(),
                HasSubstr(c.strength))
        << c.key;
    EXPECT_FALSE(ReadFile(archive).contains("secret-name")) << c.key;
  }
}

TEST_F(KorvaneZip, SourcesGoOnlyWithACompleteArchive) {
  MakeSources();
  const QString task = ZipTask("d", 4, {"DeleteFile=1", "ArchBit=1"});
  // The final name is taken by a folder: the archive cannot get its name, and
  // every source stays.
  QDir().mkpath(Path("d/Run.zip/blocker"));
  EXPECT_EQ(Korvane(task), 4) << Log();
  EXPECT_THAT(Log(), HasSubstr("Error renaming"));
  for (const char* rel : {"src/a.txt", "src/empty.txt", "src/sub/b.bin", "src/sub/deep/c.txt"})
    EXPECT_TRUE(QFileInfo::exists(Path(rel))) << rel;
  // With the name free, the complete archive takes the sources to the Trash.
  QDir(Path("d/Run.zip")).removeRecursively();
  QFile::remove(Path("d/Run.tmp.zip"));
  ASSERT_EQ(Korvane(task), 0) << Log();
  EXPECT_TRUE(RunTool("unzip", {"-tq", Path("d/Run.zip")}).ok());
  EXPECT_FALSE(QFileInfo::exists(Path("src/a.txt")));
  EXPECT_FALSE(QFileInfo::exists(Path("src/sub/b.bin")));
}

TEST_F(KorvaneZip, FullDestinationKeepsThePreviousArchiveAndTheSources) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
  const TSmallDisk disk(Path("dest"));
  ASSERT_TRUE(disk.mounted);
  // The first run has room; its archive is the previous one of the second.
  WriteFile(Path("src/keep.txt"), "keep");
  ASSERT_EQ(Korvane(ZipTask("dest", 4, {"Compress=0"})), 0) << Log();
  const QByteArray previous = ReadFile(Path("dest/Run.zip"));
  ASSERT_FALSE(previous.isEmpty());
  WriteFile(Path("src/big.bin"), Noise(3 << 20, 7));
  EXPECT_EQ(Korvane(ZipTask("dest", 4, {"DeleteFile=1", "Compress=0"})), 5) << Log();
  EXPECT_THAT(Log(), HasSubstr("Canceled because of full destination volume"));
  EXPECT_EQ(ReadFile(Path("dest/Run.zip")), previous);
  EXPECT_EQ(FilesBelow(Path("dest")), QStringList{"Run.zip"});
  EXPECT_TRUE(QFileInfo::exists(Path("src/keep.txt")));
  EXPECT_TRUE(QFileInfo::exists(Path("src/big.bin")));
}

TEST_F(KorvaneZip, CancelThroughTheRunInterfaceKeepsThePreviousArchive) {
  WriteFile(Path("src/small.txt"), "small");
  ASSERT_EQ(Korvane(ZipTask("dest", 4)), 0) << Log();
  const QByteArray previous = ReadFile(Path("dest/Run.zip"));
  // A rate-limited entry gives time to ask for the cancel.
  WriteFile(Path("src/big.bin"), QByteArray(64 << 20, 'x'));
  QProcess p;
  Start(p, ZipTask("dest", 4, {"Speed=2000", "DeleteFile=1", "ArchBit=1"}));
  ASSERT_TRUE(p.waitForStarted());
  while (p.state() == QProcess::Running && !QFileInfo::exists(Path("dest/Run.tmp.zip")))
    p.waitForFinished(20);
  ASSERT_EQ(p.state(), QProcess::Running);
  ::kill(static_cast<pid_t>(p.processId()), SIGTERM);
  ASSERT_TRUE(p.waitForFinished(120000));
  EXPECT_EQ(p.exitCode(), 5) << Log();
  EXPECT_THAT(Log(), HasSubstr("Canceled by user"));
  EXPECT_EQ(ReadFile(Path("dest/Run.zip")), previous);
  EXPECT_EQ(FilesBelow(Path("dest")), QStringList{"Run.zip"});
  EXPECT_TRUE(QFileInfo::exists(Path("src/small.txt")));
  EXPECT_TRUE(QFileInfo::exists(Path("src/big.bin")));
}

// What a run leaves, compared between runs with different numbers of deflate threads:
// its exit code, its log without times, and the files below the destination (bytes,
// or for an encrypted archive what 7z extracts from it, since salts are random).
struct TZipOutcome {
  int code = 0;
  QStringList log;
  std::map<QString, QByteArray> files;
};

class KorvaneZipThreads : public KorvaneZip {
 protected:
  // One run of task into dest (emptied first) with threads deflate threads.
  TZipOutcome RunWith(int threads, const QString& task, const QString& dest,
                      const QString& password) {
    QDir(Path(dest)).removeRecursively();
    QDir().mkpath(Path(dest));
    QFile::remove(Path("log.txt"));
    const QString text = QStringLiteral("[Config]\r\nDeflateThreads=%1\r\n").arg(threads);
    QByteArray bytes("\xFF\xFE");
    bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    WriteFile(Path("config/Korvane6/Korvane.ini"), bytes);
    TZipOutcome o;
    o.code = Korvane(task);
    // Times of day, dates, durations and rates differ from run to run, and so does the
    // destination's free space (a shared disk: whole or with decimals).
    static const QRegularExpression kTimes(QStringLiteral("\\d+([:./,-]\\d+)+( ?[KMG]?B/s)?"));
    static const QRegularExpression kFree(QStringLiteral("(\\d+|#) ([KMGT]i)?B free"));
    for (const QString& line : QString::fromUtf8(ReadFile(Path("log.txt"))).split('\n'))
      o.log << QString(line)
                   .replace(kTimes, QStringLiteral("#"))
                   .replace(kFree, QStringLiteral("# free"));
    for (const QString& rel : FilesBelow(Path(dest))) {
      const QString file = Path(dest) + '/' + rel;
      if (password.isEmpty()) {
        o.files[rel] = ReadFile(file);
        continue;
      }
      const QString out = Path("x/") + rel;
      QDir(out).removeRecursively();
      EXPECT_TRUE(RunTool(FindTool({"7z", "7zz"}), {"x", "-p" + password, "-o" + out, file}).ok())
          << rel.toStdString();
      for (const QString& inner : FilesBelow(out))
        o.files[rel + '|' + inner] = ReadFile(out + '/' + inner);
    }
    return o;
  }

  // The outcome with 2 and 8 threads equals the one with 1; that one.
  TZipOutcome ExpectSameWithEveryCount(const QString& task, const QString& dest,
                                       const QString& password = {}) {
    const TZipOutcome one = RunWith(1, task, dest, password);
    for (const int threads : {2, 8}) {
      SCOPED_TRACE(testing::Message() << threads << " threads");
      const TZipOutcome many = RunWith(threads, task, dest, password);
      EXPECT_EQ(many.code, one.code);
      EXPECT_EQ(many.log.join('\n').toStdString(), one.log.join('\n').toStdString());
      EXPECT_EQ(many.files.size(), one.files.size());
      for (const auto& [rel, bytes] : one.files) {
        const auto found = many.files.find(rel);
        EXPECT_TRUE(found != many.files.end() && found->second == bytes) << rel.toStdString();
      }
    }
    return one;
  }
};

TEST_F(KorvaneZipThreads, EveryLayoutWritesTheSameWithAnyNumberOfDeflateThreads) {
  // Small entries in three folders, one large enough to be deflated in blocks, and a
  // link to nothing among them, whose entry fails.
  const char* const folders[] = {"src/", "src/sub/", "src/sub/deep/"};
  for (int i = 0; i < 24; ++i) {
    QByteArray data = QByteArray::number(i).repeated(50 + 40 * i);
    data += Noise(100 * i, static_cast<quint32>(i));
    WriteFile(Path(QStringLiteral("%1f%2.txt").arg(folders[i % 3]).arg(i, 2, 10, QChar('0'))),
              data);
  }
  // The large file just above the size from which files are deflated in blocks.
  const QByteArray large = QByteArray("korvane ").repeated(150000) + Noise(3 << 20, 5);
  ASSERT_GE(large.size(), TBlockDeflate::kMinSize);
  WriteFile(Path("src/sub/large.bin"), large);
  ASSERT_EQ(::symlink(QFile::encodeName(Path("nowhere")).constData(),
                      QFile::encodeName(Path("src/sub/f10-gone.txt")).constData()),
            0);
  const QString stored = "Password=" + ProtectPassword("pass word");
  for (const int layout : {4, 5, 6, 7}) {
    for (const bool encrypted : {false, true}) {
      SCOPED_TRACE(testing::Message() << "layout " << layout << (encrypted ? " encrypted" : ""));
      const QStringList more =
          encrypted ? QStringList{"Encrypt=3", "FixPassword=1", stored} : QStringList{};
      const TZipOutcome one = ExpectSameWithEveryCount(ZipTask("d", layout, more), "d",
                                                       encrypted ? "pass word" : QString());
      EXPECT_EQ(one.code, 4) << one.log.join('\n').toStdString();
      EXPECT_GE(one.files.size(), encrypted ? 25u : 1u);
    }
  }
}

// A destination that fills up while small entries are in work: the run stops where a
// run adding one entry at a time stops, with the same log.
TEST_F(KorvaneZipThreads, AFullDestinationStopsAtTheSameEntryWithAnyNumberOfThreads) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
  const TSmallDisk disk(Path("dest"));
  ASSERT_TRUE(disk.mounted);
  for (int i = 0; i < 40; ++i)
    WriteFile(Path(QStringLiteral("src/n%1.bin").arg(i, 2, 10, QChar('0'))), Noise(60000, i));
  const TZipOutcome one = ExpectSameWithEveryCount(ZipTask("dest", 4, {"Compress=0"}), "dest");
  EXPECT_EQ(one.code, 5);
  EXPECT_TRUE(one.log.join('\n').contains("Canceled because of full destination volume"));
  EXPECT_TRUE(one.files.empty());
}

TEST_F(KorvaneZip, TasksThatBreakARuleAreRefusedAndWriteNothing) {
  MakeSources();
  WriteFile(Path("other/sub/x.txt"), "x");
  WriteFile(Path("dest/inner/y.txt"), "y");
  const struct {
    QStringList global;
    QStringList sources;
    const char* rule;
  } cases[] = {
      {{"Destination=/", "DestMode=4"}, {Path("src")}, "DestIsSourceDriveRoot"},
      {{"Destination=" + Path("dest"), "DestMode=5"}, {Path("dest/inner")}, "CheckDestination"},
      {{"Destination=" + Path("dest"), "DestMode=5"},
       {Path("src/sub"), Path("other/sub")},
       "HasDuplicateLastDirNames"},
      {{"Destination=" + Path("dest"), "DestMode=4", "ZipDefault=.."}, {Path("src")}, "ZipName"},
  };
  for (const auto& c : cases) {
    QFile::remove(Path("log.txt"));
    EXPECT_EQ(Korvane(Task(c.global, c.sources)), 6) << c.rule;
    EXPECT_THAT(Log(), HasSubstr("Invalid task configuration"));
    EXPECT_THAT(Log(), HasSubstr(c.rule));
    EXPECT_EQ(FilesBelow(Path("dest")), QStringList{"inner/y.txt"}) << c.rule;
  }
}

TEST_F(KorvaneZip, FoldersEmptiedByTheDelayedDeletionGoAsInTheOtherLayouts) {
  // Bit 0 of DeleteDirs takes emptied subfolders, bit 1 the source folder itself.
  const struct {
    int layout;
    int deleteDirs;
    bool subGoes;
    bool rootGoes;
  } cases[] = {{4, 1, true, false}, {5, 1, true, false},  {4, 3, true, true},
               {5, 3, true, true},  {4, 2, false, false}, {6, 1, true, false}};
  for (const auto& c : cases) {
    WriteFile(Path("src/a.txt"), "a");
    WriteFile(Path("src/sub/deep/b.txt"), "b");
    const QString task =
        ZipTask(QStringLiteral("d%1-%2").arg(c.layout).arg(c.deleteDirs), c.layout,
                {"DeleteFile=1", QStringLiteral("DeleteDirs=%1").arg(c.deleteDirs)});
    ASSERT_EQ(Korvane(task), 0) << Log();
    EXPECT_FALSE(QFileInfo::exists(Path("src/sub/deep/b.txt"))) << c.layout << "/" << c.deleteDirs;
    EXPECT_NE(QFileInfo::exists(Path("src/sub")), c.subGoes) << c.layout << "/" << c.deleteDirs;
    EXPECT_NE(QFileInfo::exists(Path("src")), c.rootGoes) << c.layout << "/" << c.deleteDirs;
    QDir(Path("src")).removeRecursively();
  }
}

}  // namespace
