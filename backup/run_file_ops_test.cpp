/*
 * Runs the file operations against real files while forcing chosen steps to fail. Each test
 * prepares files, sets a fault in the fake disk, calls one or more operations, then compares the
 * result, the disk, the log lines and the pauses asked for. The fake disk passes its steps on to
 * the real one unless a fault is set, and the fake host records pauses instead of waiting. Both
 * belong to the fixture and outlive the operations object, so their counters run on across the
 * calls of a test until it resets them.
 */
#include "backup/run_file_ops.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QSet>
#include <utility>

#include "foundation/long_path.h"
#include "platform/file_attributes.h"
#include "platform/testing/fault_file_system.h"
#include "platform/testing/file_system_wrapper.h"
#include "platform/testing/qt_printers.h"
#include "platform/win_error.h"
#include "runkit/testing/run_log_fixture.h"
#include "task/backup_task.h"

namespace {

// The real disk with single steps made to fail or to succeed late.
class TFakeFs final : public TFileSystemWrapper {
 public:
  // The move is carried out first and only a successful one is reported as failed, so the file has
  // its new name while the caller sees an error. A genuine failure keeps its own code.
  std::uint32_t MoveFile(const QString& o, const QString& n) override {
    ++moves;
    const std::uint32_t r = Inner().MoveFile(o, n);
    return r == 0 && moveReports ? moveReports : r;
  }
  bool Exists(const QString& p, TEntryKind kind, bool followLink) override {
    // The left-to-right tests matter: only looks for a folder count, and only while a test has set
    // dirAppearsAtLook. The folder is made through Inner(), so creates does not rise and still
    // shows whether the operations made one themselves.
    if (kind == TEntryKind::kFolder && dirAppearsAtLook > 0 && ++dirLooks == dirAppearsAtLook)
      Inner().CreateFolders(p);
    return Inner().Exists(p, kind, followLink);
  }
  std::uint32_t CreateFolders(const QString& p) override {
    ++creates;
    return createError ? createError : Inner().CreateFolders(p);
  }
  // Attempts are counted before the fault is applied, so setAttrs includes refused ones; with
  // setAttrError set, the disk is left untouched.
  std::uint32_t SetAttributes(const QString& p, std::uint32_t a, bool followLink) override {
    ++setAttrs;
    return setAttrError ? setAttrError : Inner().SetAttributes(p, a, followLink);
  }
  std::uint32_t DeleteFile(const QString& p) override {
    return locked.contains(p) ? kErrorSharingViolation : Inner().DeleteFile(p);
  }
  // Tree deletion removes names through an open folder rather than by path, so the lock has to be
  // checked here as well as in DeleteFile.
  std::uint32_t RemoveInFolder(const TOpenFolder& folder, const QString& p) override {
    return locked.contains(p) ? kErrorSharingViolation : Inner().RemoveInFolder(folder, p);
  }

  std::uint32_t moveReports = 0;  // a move that happened is reported as this failure
  std::uint32_t setAttrError = 0;
  std::uint32_t createError = 0;
  int dirAppearsAtLook = 0;  // the folder is created on this look at it
  int dirLooks = 0;
  int moves = 0, creates = 0, setAttrs = 0;
  // Compared as whole strings, so an entry must be spelled just as the operations pass the path;
  // the tests build it with Path().
  QSet<QString> locked;
};

class TFakeHost final : public IRunFileOpsHost {
 public:
  // Returns at once, so a test with five pauses of 2000 ms costs no time, and the list keeps the
  // order of the pauses.
  void Pause(int ms) override { pauses << ms; }
  void ProcessMessages() override {}
  bool Stopped() override { return false; }
  void WriteStatus(int index, const QString& text) override {
    status << QString::number(index) + ':' + text;
  }
  void SetStepProgress(int percent) override { progress << percent; }
  QList<int> pauses, progress;
  QStringList status;
};

class RunFileOpsTest : public RunLogFixture {
 protected:
  // Returned without a copy, as TRunFileOps cannot be copied. Each call gives a new object on the
  // same log, task, host and disk. The default of 10 makes PauseMs 10 x 1000 / 5 = 2000.
  TRunFileOps Ops(int maxWait = 10) { return TRunFileOps(m_log, task, host, maxWait, fs); }

  TBackupTask task{45000};
  TFakeHost host;
  TFakeFs fs;
};

TEST_F(RunFileOpsTest, RenameCountsAMoveThatHappenedDespiteItsFailure) {
  OpenLog();
  Write("/a.txt", "x");
  fs.moveReports = kErrorAccessDenied;
  // Starts non-empty to show that a success clears the text rather than leaving it alone.
  QString err = "old";
  EXPECT_EQ(Ops().RenameWithLog(Path(""), Path("/a.txt"), Path("/b.txt"), err, 2, -1), 0);
  EXPECT_TRUE(err.isEmpty());
  EXPECT_EQ(fs.moves, 1);
  // The 200 ms come between the reported failure and the check whether the move happened after
  // all. The 2000 ms of PauseMs are not spent, as no second attempt follows.
  EXPECT_EQ(host.pauses, QList<int>{200});
  EXPECT_EQ(LogLines(), QStringList{"      File was renamed: \"a.txt\" to \"b.txt\""});
}

TEST_F(RunFileOpsTest, RenameThatKeepsFailingTriesFiveTimes) {
  OpenLog(2);
  QString err;
  const int r = Ops(10).RenameWithLog(Path(""), Path("/none"), Path("/b"), err, 2, -1);
  EXPECT_EQ(r, static_cast<int>(kErrorFileNotFound));
  EXPECT_EQ(fs.moves, 5);
  // Each failed attempt costs 200 ms before the check for a move that happened, then the 2000 ms
  // of PauseMs. The fifth attempt is followed by both as well, giving ten entries.
  EXPECT_EQ(host.pauses, (QList<int>{200, 2000, 200, 2000, 200, 2000, 200, 2000, 200, 2000}));
  EXPECT_TRUE(err.startsWith("System error: ")) << qPrintable(err);
  EXPECT_TRUE(err.endsWith(" (5)")) << qPrintable(err);
  const QString log = LogText();
  // A failure names both files in full, whereas the success line gives them relative to baseDir.
  EXPECT_TRUE(log.contains("  *** Error renaming File: \"" + Path("/none") + "\" to \"" +
                           Path("/b") + "\""))
      << qPrintable(log);
  EXPECT_TRUE(log.contains("      -> " + err)) << qPrintable(log);
}

TEST_F(RunFileOpsTest, AttributeFailureAfterARenameIsFinalAndNegative) {
  OpenLog(2);
  Write("/a", "x");
  fs.setAttrError = kErrorAccessDenied;
  QString err;
  // Flags other than -1 ask for the attribute step, which the fake disk refuses. The negative sign
  // tells the caller that the move itself succeeded, so /b exists and a second move would find no
  // /a.
  EXPECT_EQ(Ops().RenameWithLog(Path(""), Path("/a"), Path("/b"), err, 2, 0x21),
            -static_cast<int>(kErrorAccessDenied));
  EXPECT_EQ(fs.moves, 1);
  EXPECT_TRUE(Exists("/b"));
  EXPECT_TRUE(err.endsWith(" (1)")) << qPrintable(err);
  EXPECT_TRUE(LogText().contains(Path("/b"))) << qPrintable(LogText());
}

TEST_F(RunFileOpsTest, CreateDirWithLog) {
  OpenLog();
  MkDir("/there");
  auto ops = Ops(10);
  EXPECT_TRUE(ops.CreateDirWithLog(Path("/there"), QStringLiteral("B"), true));
  EXPECT_TRUE(LogLines().isEmpty());
  // An existing folder is recognised by looking, without trying to create it.
  EXPECT_EQ(fs.creates, 0);

  EXPECT_TRUE(ops.CreateDirWithLog(Path("/new/deep"), QStringLiteral("B"), true));
  EXPECT_TRUE(Exists("/new/deep"));
  EXPECT_TRUE(ops.CreateDirWithLog(Path("/top"), QStringLiteral("B"), false));
  // The last argument selects both the wording and the indentation: true gives the subdirectory
  // line, false the directory line. The missing parent /new gets no line of its own.
  EXPECT_EQ(LogLines(), (QStringList{"      Creating subdirectory: \"" + Path("/new/deep") + "\"",
                                     "  Creating directory: \"" + Path("/top") + "\""}));
  EXPECT_TRUE(host.pauses.isEmpty());
}

TEST_F(RunFileOpsTest, FolderThatCannotBeMadeCostsSixAttemptsAndPauses) {
  OpenLog();
  fs.createError = kErrorAccessDenied;
  EXPECT_FALSE(Ops(10).CreateDirWithLog(Path("/x"), QStringLiteral("S"), false));
  EXPECT_EQ(fs.creates, 6);
  // There is a pause after every attempt, the last included: six of 10 x 1000 / 5 = 2000 ms.
  EXPECT_EQ(host.pauses, QList<int>(6, 2000));
  EXPECT_FALSE(Exists("/x"));
  const QStringList lines = LogLines();
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[0], "  *** Could not create directory: \"" + Path("/x") + "\"");
  EXPECT_TRUE(lines[1].startsWith("      -> System error: ")) << qPrintable(lines[1]);
}

TEST_F(RunFileOpsTest, NetworkFolderThatShowsUpLateCountsAsExisting) {
  OpenLog();
  task.TargetType = TFileSystem::fsRemote;
  // The first look finds nothing, the 100 ms pause follows, and the second look makes the folder
  // appear. It then counts as existing, which is why nothing is created or logged.
  fs.dirAppearsAtLook = 2;
  EXPECT_TRUE(Ops().CreateDirWithLog(Path("/late"), QStringLiteral("B"), true));
  EXPECT_EQ(host.pauses, QList<int>{100});
  EXPECT_EQ(fs.creates, 0);
  EXPECT_TRUE(LogLines().isEmpty());
}

TEST_F(RunFileOpsTest, SetAttrKeepsReadOnlyOfFolderAndSkipsEqualValues) {
  OpenLog();
  MkDir("/d");
  auto ops = Ops();
  ASSERT_EQ(ops.SetAttrWithLog(Path("/d"), kFileAttributeReadOnly, true, "B"), 0u);
  // The request lacks the read-only bit, but without force a folder keeps it. The value to set
  // then equals the present one, so nothing is written and setAttrs stays at 1 from the forced
  // call.
  EXPECT_EQ(ops.SetAttrWithLog(Path("/d"), kFileAttributeDirectory, false, "B"), 0u);
  EXPECT_EQ(Mode("/d") & 0200, 0u) << "read-only bit kept";
  EXPECT_EQ(fs.setAttrs, 1);
  EXPECT_EQ(ops.SetAttrWithLog(Path("/missing"), 0, false, "B"), kErrorFileNotFound);
  // Only the forced write leaves a line; the skipped write and the missing file are silent.
  EXPECT_EQ(LogLines(),
            QStringList{"     -> Attributes of \"" + Path("/d") + "\" were changed to r---"});
  FileFixture::Run("chmod", {"u+w", Path("/d")});
}

TEST_F(RunFileOpsTest, SetAttrFailuresCountTheirAttempts) {
  const struct {
    std::uint32_t error;
    int attempts;
    // Here pauses fall only between attempts: six attempts give five pauses of 2 x 1000 / 5 = 400
    // ms, and access denied ends after one attempt with none.
    QList<int> pauses;
  } cases[] = {{kErrorAccessDenied, 1, {}}, {kErrorSharingViolation, 6, QList<int>(5, 400)}};
  OpenLog(2);
  Write("/f", "x");
  for (const auto& c : cases) {
    host.pauses.clear();
    fs.setAttrs = 0;
    fs.setAttrError = c.error;
    EXPECT_EQ(Ops(2).SetAttrWithLog(Path("/f"), kFileAttributeReadOnly, true, "B"), c.error);
    EXPECT_EQ(fs.setAttrs, c.attempts);
    EXPECT_EQ(host.pauses, c.pauses);
    // The log keeps growing over both cases, but " (1)" and " (6)" differ, so neither case can be
    // satisfied by the other's line.
    EXPECT_TRUE(LogText().contains(QStringLiteral(" (%1)").arg(c.attempts)))
        << qPrintable(LogText());
  }
}

TEST_F(RunFileOpsTest, SetAttrSuccessBelowVerboseLevelOnlyWithoutForce) {
  OpenLog(2);
  Write("/f", "x");
  auto ops = Ops();
  EXPECT_EQ(ops.SetAttrWithLog(Path("/f"), kFileAttributeReadOnly, true, "B"), 0u);
  EXPECT_TRUE(LogLines().isEmpty());
  // The forced call left the file read-only, so the value 0 is a real change and gets written. At
  // this log level the unforced change is logged, the forced one above was not.
  EXPECT_EQ(ops.SetAttrWithLog(Path("/f"), 0, false, "B"), 0u);
  EXPECT_EQ(LogLines(),
            QStringList{"      Attributes of \"" + Path("/f") + "\" were changed to ----"});
}

TEST_F(RunFileOpsTest, TreeWithALockedFileKeepsItsFolderAndLaterSiblings) {
  OpenLog();
  for (const char* d : {"/t", "/t/a", "/t/b", "/t/c"}) MkDir(d);
  for (const char* f : {"/t/a/1", "/t/b/1", "/t/b/2", "/t/c/1", "/t/top"}) Write(f, "x");
  Link("/t/a", "/t/link");  // removed as a link, never entered
  fs.locked.insert(Path("/t/b/1"));
  int errors = 0, deleted = 0;
  EXPECT_FALSE(
      Ops().DeleteTreeWithLog(Path("/t"), "", errors, deleted, 0, 0, true, true, false, "B"));
  // Only the locked file counts: its folder, left non-empty, and the top folder add no errors of
  // their own.
  EXPECT_EQ(errors, 1);
  EXPECT_TRUE(Exists("/t/b/1"));
  // A failed file does not stop the deletion of the other files in the same folder; only further
  // sibling folders are skipped.
  EXPECT_FALSE(Exists("/t/b/2"));
  EXPECT_TRUE(Exists("/t/b"));
  EXPECT_TRUE(Exists("/t"));
  // Folders are listed in the file system's order: a sibling after b stays whole, one
  // before it is gone; the files of the top folder are still deleted.
  const bool aFirst = !Exists("/t/a");
  EXPECT_TRUE(aFirst || Exists("/t/a/1"));
  EXPECT_FALSE(Exists("/t/top"));
  EXPECT_FALSE(Exists("/t/link"));
  EXPECT_TRUE(LogText().contains("Error deleting file: \"" + Path("/t/b/1") + "\""))
      << qPrintable(LogText());
}

TEST_F(RunFileOpsTest, TreeDeletionEmptiesTheTopFolderAndCounts) {
  OpenLog();
  for (const char* d : {"/t", "/t/s", "/t/s/u"}) MkDir(d);
  for (const char* f : {"/t/1", "/t/s/2", "/t/s/u/3", "/t/s/u/4"}) Write(f, "x");
  ::chmod(Raw("/t/s/u/3").constData(), 0444);
  int errors = 0, deleted = 0;
  EXPECT_TRUE(
      Ops().DeleteTreeWithLog(Path("/t"), "", errors, deleted, 10, 4, true, true, false, "B"));
  EXPECT_EQ(deleted, 4);
  EXPECT_EQ(errors, 0);
  EXPECT_TRUE(Exists("/t"));
  EXPECT_FALSE(Exists("/t/s"));
  // The line shows the offset plus the files deleted: 10 + 4 = 14.
  EXPECT_EQ(host.status.last(), "2:14 files deleted");
  // The step bar leaves out the offset and counts against the total of 4, so each file adds 25
  // percent.
  EXPECT_EQ(host.progress, (QList<int>{25, 50, 75, 100}));
  const QString log = LogText();
  EXPECT_TRUE(log.contains("     -> File was deleted: \"s/u/3\"")) << qPrintable(log);
  EXPECT_TRUE(log.contains("     -> Empty directory was deleted: \"" + Path("/t/s") + "\""))
      << qPrintable(log);

  int kept = 0;
  Write("/t/5", "x");
  // With deleteFiles false and removeSelf true, a folder that still holds a file is left in place,
  // and this is no failure.
  EXPECT_TRUE(Ops().DeleteDestTree(Path("/t"), "", kept, false, false, true, "S"))
      << "nothing failed, though the folder keeps its file";
  EXPECT_TRUE(Exists("/t/5"));
  EXPECT_TRUE(Ops().DeleteDestTree(Path("/t"), "", kept, false, true, true, "S"));
  EXPECT_FALSE(Exists("/t"));
  EXPECT_TRUE(Ops().DeleteDestTree(Path("/t"), "", kept, false, true, true, "S")) << "missing";
}

// The folder in work swapped for a link to an outside folder at its first deletion:
// its files go from the folder that was listed, every outside file stays, and the
// deletion fails (the link then goes as a link). A tree that is itself a link is that
// link alone.
TEST_F(RunFileOpsTest, TreeDeletionNeverFollowsAFolderSwappedForALink) {
  OpenLog();
  for (const char* d : {"/t", "/t/a", "/outside"}) MkDir(d);
  constexpr int kFiles = 5;
  const auto file = [](const char* folder, int i) {
    return folder + ("/f" + QByteArray::number(i));
  };
  // Both folders hold the same names, so a deletion that went through the link by path would hit
  // an outside file and show up below.
  for (int i = 0; i < kFiles; ++i)
    for (const char* folder : {"/t/a", "/outside"}) Write(file(folder, i), "x");
  TFaultFileSystem disk;
  disk.BeforeRemove([this](const QString&) {
    ASSERT_EQ(::rename(Raw("/t/a").constData(), Raw("/aside").constData()), 0);
    Link(Raw("/outside"), "/t/a");
  });
  int errors = 0, deleted = 0;
  EXPECT_FALSE(
      TRunFileOps(m_log, task, host, 10, disk)
          .DeleteTreeWithLog(Path("/t"), "", errors, deleted, 0, 0, true, true, false, "B"));
  for (int i = 0; i < kFiles; ++i) {
    EXPECT_TRUE(Exists(file("/outside", i))) << i;
    // The deletion keeps working in the folder it had opened, now named /aside, so its files are
    // gone although /t/a leads elsewhere.
    EXPECT_FALSE(Exists(file("/aside", i))) << i;
  }

  Link(Raw("/outside"), "/t/c");
  int kept = 0;
  EXPECT_TRUE(Ops().DeleteDestTree(Path("/t"), "c", kept, false, true, true, "S"));
  EXPECT_FALSE(Exists("/t/c"));
  for (int i = 0; i < kFiles; ++i) EXPECT_TRUE(Exists(file("/outside", i))) << i;
}

// The security copies of a run go in folders below its base: one of them swapped for a
// link to an outside folder since the run looked at it is refused for renames,
// replacements and deletions alike, and every outside file stays as it was; the
// folders that are still the run's own take them as before.
TEST_F(RunFileOpsTest, MovesAndDeletionsBelowTheBaseNeverFollowAFolderSwappedForALink) {
  OpenLog();
  for (const char* d : {"/t", "/t/a", "/t/b", "/outside"}) MkDir(d);
  for (const char* f : {"/t/a/f", "/t/a/g", "/t/b/x", "/t/b/y"}) Write(f, "own");
  for (const char* f : {"/outside/f", "/outside/g", "/outside/h"}) Write(f, "outside");
  ASSERT_EQ(::rename(Raw("/t/a").constData(), Raw("/aside").constData()), 0);
  Link(Raw("/outside"), "/t/a");
  // Passing /t as top makes moves and deletions reach their folders from there without following
  // links; objects from Ops() have no top and go by path.
  TRunFileOps ops(m_log, task, host, 10, fs, Path("/t"));
  QString errText;
  EXPECT_FALSE(ops.FileDelete(Path("/t/a/f")));
  // A positive result is an error of the move itself; attribute errors would be negative.
  EXPECT_GT(ops.RenameWithLog(Path("/t"), Path("/t/a/g"), Path("/t/a/g2"), errText, 2, -1), 0);
  EXPECT_GT(ops.ReplaceWithLog(Path("/t"), Path("/t/a/g"), Path("/t/a/h"), errText, 2), 0);
  // The source lies in a folder of the run's own and only the target lies behind the link, so both
  // ends of a move are covered.
  EXPECT_GT(ops.RenameWithLog(Path("/t"), Path("/t/b/x"), Path("/t/a/x"), errText, 2, -1), 0);
  // The date counts days, and 1e6 lies far beyond the files' write times, so age and mask spare
  // none of them; only the refused folder does.
  ops.DeleteOldFiles(Path("/t/a"), "*", 1e6);
  for (const char* f : {"/outside/f", "/outside/g", "/outside/h"})
    EXPECT_EQ(Read(f), "outside") << f;
  EXPECT_FALSE(Exists("/outside/g2"));
  EXPECT_FALSE(Exists("/outside/x"));
  EXPECT_EQ(Read("/t/b/x"), "own");

  EXPECT_EQ(ops.ReplaceWithLog(Path("/t"), Path("/t/b/x"), Path("/t/b/y"), errText, 2), 0);
  EXPECT_EQ(ops.RenameWithLog(Path("/t"), Path("/t/b/y"), Path("/t/b/z"), errText, 2, -1), 0);
  EXPECT_TRUE(ops.FileDelete(Path("/t/b/z")));
  EXPECT_FALSE(Exists("/t/b/x") || Exists("/t/b/y") || Exists("/t/b/z"));
}

TEST_F(RunFileOpsTest, FileDeleteAndRename) {
  OpenLog();
  auto ops = Ops();
  EXPECT_TRUE(ops.FileDelete(Path("/nothing")));
  EXPECT_TRUE(LogLines().isEmpty());

  MkDir("/d");
  Write("/d/ro", "x");
  ::chmod(Raw("/d/ro").constData(), 0444);
  int e = 0, w = 0;
  EXPECT_EQ(ops.FileRename(Path("/d"), Path("/d/ro"), Path("/d/ro2"), e, w), 0);
  EXPECT_EQ(Mode("/d/ro2") & 0222, 0u) << "keeps read-only";
  EXPECT_EQ(e + w, 0);
  EXPECT_EQ(ops.FileRename(Path("/d/gone"), Path("/d/x"), e, w),
            static_cast<int>(kErrorFileNotFound));
  // A failed move counts as an error in e; w is for attributes that could not be set.
  EXPECT_EQ(e, 1);

  fs.locked.insert(Path("/d/ro2"));
  // With a folder given, the log names the file relative to it as "ro2"; the call without one
  // below logs the full path.
  EXPECT_FALSE(ops.FileDelete(Path("/d"), Path("/d/ro2")));
  fs.locked.clear();
  EXPECT_TRUE(ops.FileDelete(Path("/d/ro2")));
  EXPECT_FALSE(Exists("/d/ro2"));
  const QString log = LogText();
  EXPECT_TRUE(log.contains("      File was renamed: \"ro\" to \"ro2\"")) << qPrintable(log);
  EXPECT_TRUE(log.contains("Error deleting file: \"ro2\"")) << qPrintable(log);
  EXPECT_TRUE(log.contains("      File was deleted: \"" + Path("/d/ro2") + "\""))
      << qPrintable(log);
}

TEST_F(RunFileOpsTest, DeleteOldFilesKeepsAFileOfExactlyTheLimit) {
  OpenLog();
  for (const char* f : {"/a.bak", "/b.bak", "/c.txt"}) Write(f, "x");
  const TDateTime limit = 45000.5;
  ExtSetLocalWriteTime(RealFileSystem(), Path("/a.bak"), DateTimeToFileTime(limit), false);
  // One second is 1/86400 of a day. This file is that much older than the limit and goes, while
  // /a.bak, exactly at the limit, stays because the comparison is strict.
  ExtSetLocalWriteTime(RealFileSystem(), Path("/b.bak"), DateTimeToFileTime(limit - 1.0 / 86400),
                       false);
  // Ten days older than the limit, so only the mask *.bak keeps it.
  ExtSetLocalWriteTime(RealFileSystem(), Path("/c.txt"), DateTimeToFileTime(limit - 10), false);
  Ops().DeleteOldFiles(Path(""), "*.bak", limit);
  EXPECT_TRUE(Exists("/a.bak"));
  EXPECT_FALSE(Exists("/b.bak"));
  EXPECT_TRUE(Exists("/c.txt"));
}

}  // namespace
