// What korvane -force leaves at the destination: plain copies, every single-file form,
// the full/differential/incremental modes, security copies, names that are not UTF-8,
// and the results of unreadable files, a cancel and a full destination.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDirIterator>
#include <QRegularExpression>
#include <QThread>
#include <csignal>

#include "platform/testing/peer_tool.h"
#include "platform/testing/python_runner.h"
#include "platform/testing/qt_printers.h"
#include "tests/e2e/korvane_run.h"

namespace {

using testing::HasSubstr;

// Relative paths of the files below folder (the timestamp file left out), sorted.
QStringList FilesBelow(const QString& folder) {
  QStringList files;
  // Hidden and System entries are listed too, so a stray dot file or broken link at the
  // destination shows up in the comparisons.
  QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    // The folder must come without a trailing slash, as one character more than its length is cut
    // off: below "/t/dest", "/t/dest/sub/b.bin" becomes "sub/b.bin".
    if (!path.endsWith("/$TimeStamp.kvu")) files << path.mid(folder.size() + 1);
  }
  // The iterator gives files in no fixed order; sorting lets callers compare with literal lists
  // and pair up the results of two calls.
  files.sort();
  return files;
}

// True while process pid holds a file open below folder (the timestamp file left out):
// a copy there has begun, even while its new file has no name yet.
bool HoldsFileBelow(qint64 pid, const QString& folder) {
  // The folder may not exist yet, and canonicalFilePath() is empty for a missing path, so only its
  // parent is resolved and the name is appended. The links in /proc show resolved paths, which is
  // why the parent must be resolved at all. The closing slash keeps "dest" from matching "dest2".
  const QFileInfo info(folder);
  const QByteArray prefix = QFile::encodeName(QFileInfo(info.absolutePath()).canonicalFilePath() +
                                              '/' + info.fileName() + '/');
  const QString fds = QStringLiteral("/proc/%1/fd").arg(pid);
  // Descriptors of sockets and pipes are links to targets that do not exist as files; System keeps
  // such entries in the list.
  const QStringList open =
      QDir(fds).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
  for (const QString& fd : open) {
    char target[4096];
    const ssize_t n =
        ::readlink(QFile::encodeName(fds + '/' + fd).constData(), target, sizeof target);
    // readlink writes no '\0', so the length comes from n. A descriptor closed since the listing
    // gives -1, hence an empty name that matches nothing.
    const QByteArray name(target, n > 0 ? n : 0);
    if (name.startsWith(prefix) && !name.contains("/$TimeStamp.kvu")) return true;
  }
  return false;
}

// Shows whether a file was touched between two runs: a replaced file has another inode, a
// rewritten one another mtime, and ctime moves even when the mtime was set back afterwards.
struct TStat {
  ino_t inode = 0;
  timespec mtime{};
  timespec ctime{};
  // Written out by hand because timespec has no operator== that a defaulted comparison could use.
  bool operator==(const TStat& o) const {
    return inode == o.inode && mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec &&
           ctime.tv_sec == o.ctime.tv_sec && ctime.tv_nsec == o.ctime.tv_nsec;
  }
};

// Looks at a link itself and not at its target. When lstat fails, the expectation is recorded and
// zeros are returned, so the calling test goes on.
TStat StatOf(const QString& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
  return {st.st_ino, st.st_mtim, st.st_ctim};
}

class KorvaneCopy : public KorvaneRun {
 protected:
  // The destination folder of source folder src in layout 1 ("full original structure").
  QString Mirror(const QString& dest, const QString& src) const { return Path(dest) + Path(src); }

  // Writes the file and then moves its modification time into the future: 10 seconds ahead on the
  // first call of a test, 20 on the second. The order matters, since writing afterwards would set
  // the time back to now.
  void Modify(const QString& rel, const QByteArray& bytes) {
    WriteFile(Path(rel), bytes);
    // Each change ten seconds after the one before, well beyond the tolerance of the
    // time comparison, however fast the runs follow each other.
    m_shift += 10;
    const QDateTime t = QDateTime::currentDateTime().addSecs(m_shift);
    QFile f(Path(rel));
    // ReadWrite opens the file without truncating it, so the bytes just written stay. A failed
    // assertion leaves only this helper; the test itself continues.
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.setFileTime(t, QFileDevice::FileModificationTime);
  }

  // Seconds added to the clock by the latest Modify. Each test has a fixture of its own, so it
  // starts again at 0.
  int m_shift = 0;
};

TEST_F(KorvaneCopy, UpdateRunCopiesThenLeavesEverythingAlone) {
  WriteFile(Path("src/a.txt"), "alpha");
  WriteFile(Path("src/sub/b.bin"), QByteArray(200000, 'b'));
  WriteFile(Path("src/sub/deep/c"), "");
  const QString task =
      Task({"Destination=" + Path("dest"), "DestMode=1", "Compress=0"}, {Path("src")});
  ASSERT_EQ(Korvane(task), 0) << Log();
  // Layout 1 repeats the whole source path below the destination: "/t/dest" and "/t/src" give
  // "/t/dest/t/src".
  const QString mirror = Mirror("dest", "src");
  ASSERT_EQ(FilesBelow(mirror), (QStringList{"a.txt", "sub/b.bin", "sub/deep/c"}));
  QList<TStat> before;
  for (const QString& rel : FilesBelow(mirror)) {
    EXPECT_TRUE(RunTool("cmp", {Path("src/" + rel), mirror + "/" + rel}).ok()) << rel.toStdString();
    EXPECT_EQ(QFileInfo(mirror + "/" + rel).lastModified(),
              QFileInfo(Path("src/" + rel)).lastModified());
    before << StatOf(mirror + "/" + rel);
  }
  ASSERT_EQ(Korvane(task), 0) << Log();
  EXPECT_THAT(Log(), HasSubstr("0 of 3 files copied"));
  QList<TStat> after;
  for (const QString& rel : FilesBelow(mirror)) after << StatOf(mirror + "/" + rel);
  // Both lists follow the sorted order of FilesBelow, so equal positions mean the same file, and a
  // file added or lost makes the lengths differ.
  EXPECT_TRUE(before == after);
}

TEST_F(KorvaneCopy, FullDifferentialIncrementalHoldExactlyTheChanges) {
  WriteFile(Path("src/a.txt"), "a1");
  WriteFile(Path("src/b.txt"), "b1");
  WriteFile(Path("src/c.txt"), "c1");
  // Each call gets a destination of its own, so the files found there are exactly those this run
  // copied, and what counts as changed cannot come from comparing with earlier copies.
  auto run = [&](const char* mode, const QString& dest) {
    const QString task =
        Task({"Destination=" + Path(dest), "DestMode=2", "Compress=0"}, {Path("src")});
    EXPECT_EQ(Korvane(task, {QStringLiteral("-mode:") + mode}), 0) << Log();
    return FilesBelow(Path(dest));
  };
  EXPECT_EQ(run("full", "full"), (QStringList{"a.txt", "b.txt", "c.txt"}));
  Modify("src/b.txt", "b22");
  WriteFile(Path("src/d.txt"), "d1");
  EXPECT_EQ(run("differential", "diff1"), (QStringList{"b.txt", "d.txt"}));
  Modify("src/c.txt", "c22");
  // b.txt and d.txt come again although diff1 already holds them: a differential run leaves files
  // marked as changed. This incremental run settles all three, so only a later change can appear
  // in diff2.
  EXPECT_EQ(run("incremental", "incr1"), (QStringList{"b.txt", "c.txt", "d.txt"}));
  Modify("src/a.txt", "a22");
  EXPECT_EQ(run("differential", "diff2"), (QStringList{"a.txt"}));
  // a.txt is copied a second time for the same reason, as diff2 did not settle it.
  EXPECT_EQ(run("incremental", "incr2"), (QStringList{"a.txt"}));
  EXPECT_EQ(ReadFile(Path("incr2/a.txt")), "a22");
  EXPECT_EQ(ReadFile(Path("diff1/b.txt")), "b22");
}

TEST_F(KorvaneCopy, EverySingleFileFormRestoresWithAnIndependentReader) {
  QByteArray data;
  // Gives "0 7919 5831 3743 ..." and repeats after 10007 numbers: some 195 KB that compress well
  // but are not trivial. The largest product, 39999 * 7919, still fits an int.
  for (int i = 0; i < 40000; ++i) data += QByteArray::number(i * 7919 % 10007) + ' ';
  WriteFile(Path("src/data.txt"), data);
  const QString password = QStringLiteral("sample secret");
  for (const TSingleFileForm& form : SingleFileForms(password)) {
    const QString task = Task(
        QStringList{"Destination=" + Path(form.folder), "DestMode=2"} + form.keys, {Path("src")});
    ASSERT_EQ(Korvane(task), 0) << form.folder << Log();
    const QString copy = Path(form.folder) + "/data.txt" + form.ext;
    ASSERT_TRUE(QFileInfo::exists(copy)) << FilesBelow(Path(form.folder)).join(",").toStdString();
    TToolResult restored;
    const QString form_ = form.folder;
    // Plain, gz and zip copies are read by the usual tools, the two encrypted forms by a Python
    // script. It gets the password as the hex of its UTF-8 bytes, so the space in it needs no
    // quoting.
    if (form_ == "plain")
      restored = RunTool("cat", {copy});
    else if (form_ == "gz")
      restored = RunTool("gzip", {"-dc", copy});
    else if (form_ == "zip")
      restored = RunTool("unzip", {"-p", copy});
    else
      restored = RunPythonFile(KV_SOURCE_DIR "/engine/testdata/backup_file_peer.py",
                               form_ == "enc" ? QStringList{"enc", password.toUtf8().toHex(), "1"}
                                              : QStringList{"gze", password.toUtf8().toHex()},
                               ReadFile(copy));
    ASSERT_TRUE(restored.ok()) << form.folder << restored.err.constData();
    // Compared inside EXPECT_TRUE so that a failure names the form instead of printing both texts.
    EXPECT_TRUE(restored.out == data) << form.folder;
  }
}

TEST_F(KorvaneCopy, NameThatIsNotUtf8ArrivesUnderTheSameBytes) {
  // 0xE9 followed by a space and a lone 0xFF are both invalid in UTF-8. The space and the dot also
  // end the two hex escapes.
  const QByteArray name = "caf\xe9 \xff.txt";
  ASSERT_TRUE(QDir().mkpath(Path("src")));
  // A QString could not carry these bytes unchanged, so the path is joined as bytes and the file
  // is made with open() instead of WriteFile.
  const QByteArray path = QFile::encodeName(Path("src")) + "/" + name;
  const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, "latin", 5), 5);
  ::close(fd);
  ASSERT_EQ(
      Korvane(Task({"Destination=" + Path("dest"), "DestMode=2", "Compress=0"}, {Path("src")})), 0)
      << Log();
  // Listing a bytes path makes Python return the names as raw bytes; in hex this one reads
  // 636166e920ff2e747874.
  const TToolResult listing = RunPython(
      "import os,sys; print(sorted(n.hex() for n in os.listdir(os.fsencode(sys.argv[1]))))",
      {Path("dest")});
  ASSERT_TRUE(listing.ok());
  EXPECT_THAT(listing.out.toStdString(), HasSubstr(name.toHex().toStdString()));
  // sys.exit(a != b) ends with 0 for equal contents and 1 for different ones; a missing file
  // raises an exception and fails as well.
  const TToolResult same = RunPython(
      "import os,sys; n=bytes.fromhex(sys.argv[3]); "
      "a=open(os.path.join(os.fsencode(sys.argv[1]), n),'rb').read(); "
      "b=open(os.path.join(os.fsencode(sys.argv[2]), n),'rb').read(); sys.exit(a != b)",
      {Path("src"), Path("dest"), QString::fromLatin1(name.toHex())});
  EXPECT_TRUE(same.ok()) << same.err.toStdString();
}

TEST_F(KorvaneCopy, SecurityCopiesRotateUnderNumberedNames) {
  const QString task = Task(
      {"Destination=" + Path("dest"), "DestMode=2", "Compress=0", "BakFiles=1", "BakSuffix=bak-#3"},
      {Path("src")});
  // Each run after the first replaces f.txt and keeps the former text as copy 1, moving older
  // copies up. After five runs copies 1, 2 and 3 hold versions 4, 3 and 2, and version 1 has
  // dropped out.
  for (int version = 1; version <= 5; ++version) {
    Modify("src/f.txt", "version " + QByteArray::number(version));
    ASSERT_EQ(Korvane(task), 0) << Log();
  }
  EXPECT_EQ(ReadFile(Path("dest/f.txt")), "version 5");
  QMap<int, QByteArray> copies;
  // Accepts f.bak-1.txt and f.bak-01.txt, but not f.bak-10.txt; any other name fails the test.
  const QRegularExpression numbered(R"(^f\.bak-0?([1-9])\.txt$)");
  for (const QString& name : FilesBelow(Path("dest"))) {
    if (name == "f.txt") continue;
    const auto m = numbered.match(name);
    ASSERT_TRUE(m.hasMatch()) << name.toStdString();
    copies[m.captured(1).toInt()] = ReadFile(Path("dest/" + name));
  }
  EXPECT_EQ(copies.keys(), (QList<int>{1, 2, 3}));
  EXPECT_EQ(copies.value(1), "version 4");
  EXPECT_EQ(copies.value(3), "version 2");
}

TEST_F(KorvaneCopy, UnreadableSourceFileFailsTheRunWithItsErrorLines) {
  WriteFile(Path("src/ok.txt"), "fine");
  WriteFile(Path("src/secret.txt"), "hidden");
  ASSERT_EQ(::chmod(QFile::encodeName(Path("src/secret.txt")).constData(), 0), 0);
  // Root reads files whatever their mode, so under root the program has to run as another user for
  // the file to be unreadable.
  AsNobody = ::geteuid() == 0;
  if (AsNobody) {
    // This opens secret.txt again along with everything else, so its mode must be cleared once
    // more afterwards.
    ASSERT_TRUE(RunTool("chmod", {"-R", "a+rwX", m_root}).ok());
  }
  ::chmod(QFile::encodeName(Path("src/secret.txt")).constData(), 0);
  ::chmod(QFile::encodeName(m_root).constData(), 0777);
  const QString task =
      Task({"Destination=" + Path("dest"), "DestMode=2", "Compress=0"}, {Path("src")});
  // The task file is written after the recursive chmod and needs its permissions set separately.
  if (AsNobody) ::chmod(QFile::encodeName(task).constData(), 0666);
  EXPECT_EQ(Korvane(task), 4) << Log();
  EXPECT_THAT(Log(), HasSubstr("secret.txt"));
  EXPECT_EQ(ReadFile(Path("dest/ok.txt")), "fine");
  EXPECT_FALSE(QFileInfo::exists(Path("dest/secret.txt")));
  // The error log got the run's header, its start line and its result: four lines.
  QString errorLog;
  QDirIterator it(Path("config"), {"KvErrors.log"}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) errorLog = QString::fromUtf8(ReadFile(it.next()));
  ASSERT_TRUE(errorLog.endsWith("\r\n"));
  // Without the last line end removed, split would add a fifth, empty element. The fourth line is
  // itself empty and stays.
  errorLog.chop(2);
  const QStringList lines = errorLog.split("\r\n");
  ASSERT_EQ(lines.size(), 4) << errorLog.toStdString();
  EXPECT_THAT(lines[0].toStdString(), HasSubstr("Data backup"));
  EXPECT_THAT(lines[1].toStdString(), HasSubstr("Start:"));
  EXPECT_EQ(lines[2], "  *** Errors during backup!");
  EXPECT_EQ(lines[3], "");
}

TEST_F(KorvaneCopy, CancelThroughTheRunInterfaceGives5) {
  // A rate-limited copy of a large file gives time to ask for the cancel.
  WriteFile(Path("src/big.bin"), QByteArray(64 << 20, 'x'));
  const QString task = Task(
      {"Destination=" + Path("dest"), "DestMode=2", "Compress=0", "Speed=2000"}, {Path("src")});
  QProcess p;
  Start(p, task);
  ASSERT_TRUE(p.waitForStarted());
  // The copy has begun once the program holds its new file in the destination open.
  while (p.state() == QProcess::Running && !HoldsFileBelow(p.processId(), Path("dest")))
    p.waitForFinished(20);
  // The loop also ends when the program exits before any copy began. processId() would then be 0,
  // and kill(0, ...) would signal the test's own process group.
  ASSERT_EQ(p.state(), QProcess::Running);
  ::kill(static_cast<pid_t>(p.processId()), SIGTERM);
  ASSERT_TRUE(p.waitForFinished(120000));
  // The program must handle SIGTERM and end by itself; an exit code means something only after a
  // normal exit.
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(p.exitCode(), 5);
  EXPECT_THAT(Log(), HasSubstr("Canceled by user"));
  EXPECT_FALSE(QFileInfo::exists(Path("dest/big.bin")));
}

TEST_F(KorvaneCopy, FullDestinationEndsWithTheFullVolumeResult) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
  // Smaller than one copy buffer: the failed file leaves less than a buffer free.
  ASSERT_EQ(::mount("tmpfs", QFile::encodeName(Path("dest")).constData(), "tmpfs", 0, "size=2m"),
            0);
  // Unmounts on every way out of the test, failed assertions included, and before the fixture
  // cleans up. It is created only once the mount has succeeded; MNT_DETACH works even while
  // something still uses the volume.
  struct Unmount {
    QByteArray at;
    ~Unmount() { ::umount2(at.constData(), MNT_DETACH); }
  } unmount{QFile::encodeName(Path("dest"))};
  WriteFile(Path("src/1-small.txt"), "small");
  WriteFile(Path("src/2-large.bin"), QByteArray(6 << 20, 'L'));
  WriteFile(Path("src/3-after.txt"), "after");
  EXPECT_EQ(
      Korvane(Task({"Destination=" + Path("dest"), "DestMode=2", "Compress=0"}, {Path("src")})), 5)
      << Log();
  // A cancel by the user gives code 5 too; this log line tells the two apart.
  EXPECT_THAT(Log(), HasSubstr("Canceled because of full destination volume"));
  // Whatever arrived is complete: no partial file under a final name.
  EXPECT_FALSE(QFileInfo::exists(Path("dest/2-large.bin")));
  // Holds whether or not 3-after.txt was still copied: only files that did arrive are compared
  // with their sources.
  for (const QString& rel : FilesBelow(Path("dest")))
    EXPECT_EQ(ReadFile(Path("dest/" + rel)), ReadFile(Path("src/" + rel))) << rel.toStdString();
}

TEST_F(KorvaneCopy, NoInodeLeftEndsWithTheFullVolumeResultToo) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs needs root";
  // Bytes to spare, but files only for two more: the volume is full all the same.
  ASSERT_EQ(::mount("tmpfs", QFile::encodeName(Path("dest")).constData(), "tmpfs", 0,
                    "size=64m,nr_inodes=64"),
            0);
  struct Unmount {
    QByteArray at;
    ~Unmount() { ::umount2(at.constData(), MNT_DETACH); }
  } unmount{QFile::encodeName(Path("dest"))};
  // Leaves two free inodes for four source files, while the 6 MiB file would easily fit into the
  // 64 MiB.
  ASSERT_GT(FillInodes(Path("dest"), 2), 0);
  WriteFile(Path("src/1-small.txt"), "small");
  WriteFile(Path("src/2-large.bin"), QByteArray(6 << 20, 'L'));
  WriteFile(Path("src/3-after.txt"), "after");
  WriteFile(Path("src/4-last.txt"), "last");
  EXPECT_EQ(
      Korvane(Task({"Destination=" + Path("dest"), "DestMode=2", "Compress=0"}, {Path("src")})), 5)
      << Log();
  EXPECT_THAT(Log(), HasSubstr("Canceled because of full destination volume"));
  EXPECT_FALSE(QFileInfo::exists(Path("dest/4-last.txt")));
  // Whatever arrived is complete: no partial file under a final name, no other file.
  for (const QString& rel : FilesBelow(Path("dest"))) {
    // The filler files have no counterpart in the source folder.
    if (rel.startsWith("pad/")) continue;
    EXPECT_EQ(ReadFile(Path("dest/" + rel)), ReadFile(Path("src/" + rel))) << rel.toStdString();
  }
}

}  // namespace
