/*
 * Tests what happens once a file's copy has ended: how HandleCopyResult turns a result code into
 * counters, log lines, status texts and a run status, and how times, permissions and streams reach
 * the copy. Some tests build a TDirCall by hand and pass in a code, so that no file is copied;
 * others back up /src into /dst and look at the files left there. The fixtures for refused steps
 * and for counting put a disk of their own under the run before the base SetUp. Results on disk
 * are read back past that disk, so they show what really arrived.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>

#include "backup/testing/run_fixture.h"
#include "foundation/file_error.h"
#include "foundation/long_path.h"
#include "platform/file_attributes.h"
#include "platform/testing/fault_file_system.h"
#include "platform/testing/file_system_wrapper.h"
#include "platform/testing/qt_printers.h"

namespace {

class CopyFinishTest : public RunFixture {
 protected:
  void SetUp() override {
    RunFixture::SetUp();
    OpenLog(3);
    run->SetRunStartForTests(now);
    MkDir("/src");
    MkDir("/dst");
    entry = std::make_unique<TExtensionList>(TBackupTask::DefaultNewPeriod(45000),
                                             TSubDirMode::sdmNormal);
  }
  // A backup of /src into /dst, with counters of its own.
  TRunCounters Backup() { return BackupEntry(*entry); }
  // The call counts into the fixture's counters, where the tests read the outcome. Its file need
  // not exist on disk: the size of 1000 is simply stated, so byte counts are checked against 1000
  // whatever was written.
  TDirCall Call(bool prompt) {
    TDirCall call{Path("/src"), Path("/dst"), "sub", *entry, counters, prompt, {}};
    call.Copy.SName = Path("/src/sub/f.txt");
    call.Copy.TName = Path("/dst/sub/f.txt");
    call.Copy.DDir = Path("/dst/sub");
    call.Copy.SInfo.Name = "f.txt";
    call.Copy.SInfo.Size = 1000;
    return call;
  }

  // Backs up the source folder into the destination, whose copy of sub/f.txt is removed
  // first; the run's counters.
  TRunCounters BackUpAfresh() {
    ::unlink(Raw("/dst/sub/f.txt").constData());
    return Backup();
  }

  std::unique_ptr<TExtensionList> entry;
  // Filled through calls built by Call(); a whole backup returns a separate set.
  TRunCounters counters;
};

TEST_F(CopyFinishTest, CopiedFileIsCountedWithItsMarks) {
  MkDir("/src/sub");
  Write("/src/sub/f.txt", "x");
  // With ArchBit set, a finished copy clears the archive bit of the source, which is why this test
  // needs a real source file.
  run->Task().ArchBit = true;
  auto call = Call(false);
  call.Copy.DExist = true;
  // The ratio is in tenths of a percent: 425 is logged as 42.5%.
  call.Copy.CRatio = 425;
  EXPECT_EQ(run->Copies().HandleCopyResult(2, call), 0);
  EXPECT_EQ(counters.CopiedFiles, 1);
  EXPECT_EQ(counters.CopiedBytes, 1000);
  EXPECT_FALSE(call.ArchKept);
  EXPECT_EQ(ExtFileGetAttr(RealFileSystem(), Path("/src/sub/f.txt"), false) & kFileAttributeArchive,
            0u);
  EXPECT_TRUE(LogText().contains("Copied: \"sub/f.txt\" (A,U - 42.5%)")) << qPrintable(LogText());
  EXPECT_EQ(ui.status.last(), "1:1 file copied");
}

TEST_F(CopyFinishTest, CountOfCopiesShownLaterTellsTheCountsOfWhenItWasWritten) {
  // The texts are held back as functions and built only when called below, so each must carry the
  // counts of its own moment instead of reading the live counters.
  ui.holdStatusTexts = true;
  auto call = Call(false);
  EXPECT_EQ(run->Copies().HandleCopyResult(2, call), 0);
  counters.Errors = 2;
  EXPECT_EQ(run->Copies().HandleCopyResult(2, call), 0);
  counters.Errors = 0;
  counters.Warnings = 1;
  EXPECT_EQ(run->Copies().HandleCopyResult(2, call), 0);
  // A text that read the counters late would now show 5 warnings; the third one must still say 1.
  counters.Warnings = 5;  // after the last count was written
  ASSERT_EQ(ui.heldStatus.size(), 3u);
  EXPECT_EQ(ui.heldStatus[0](), "1 file copied");
  EXPECT_EQ(ui.heldStatus[1](), "2 files copied - 2 errors");
  EXPECT_EQ(ui.heldStatus[2](), "3 files copied - 1 warning");
  EXPECT_TRUE(ui.status.isEmpty());
}

TEST_F(CopyFinishTest, FailuresWarningsAndTimeOuts) {
  // Each row gives the result code, the time-outs still left, whether the run may ask and what is
  // answered, then the expected counts and run status. With one time-out left the next one cancels
  // the run, with two it goes on; where the run may ask, a yes cancels it although five are left.
  const struct {
    std::uint32_t code;
    int timeOuts;
    bool prompt, answer;
    int errors, warnings, copied;
    TBuStatus status;
  } cases[] = {
      {kFeCopy | kFeError | kFeRead, 5, false, false, 1, 0, 0, TBuStatus::bsOK},
      {kFeCopy | kFeWarning | kFeTimestamp, 5, false, false, 0, 1, 1, TBuStatus::bsOK},
      {kFeError | kFeTimeout, 1, false, false, 1, 0, 0, TBuStatus::bsCanceled},
      {kFeError | kFeTimeout, 2, false, false, 1, 0, 0, TBuStatus::bsOK},
      {kFeError | kFeTimeout, 5, true, true, 1, 0, 0, TBuStatus::bsCanceled},
  };
  for (const auto& c : cases) {
    // Counters, run status and stop flag outlive a row: the third row ends canceled, while the
    // fourth must start from bsOK to show that it stays there.
    counters = {};
    run->SetRunStatus(TBuStatus::bsOK);
    run->Copies().SetTimeOutsLeftForTests(c.timeOuts);
    ui.SetStopped(false);
    ui.confirmAnswer = c.answer;
    auto call = Call(c.prompt);
    EXPECT_EQ(run->Copies().HandleCopyResult(c.code, call), 0) << c.code;
    EXPECT_EQ(counters.Errors, c.errors) << c.code;
    EXPECT_EQ(counters.Warnings, c.warnings) << c.code;
    EXPECT_EQ(counters.CopiedFiles, c.copied) << c.code;
    // A failed file counts with its full size of 1000 as not copied. A warning leaves 0 here,
    // because the copy was made.
    EXPECT_EQ(counters.BytesNotCopied, c.errors ? 1000 : 0) << c.code;
    EXPECT_EQ(run->RunStatus(), c.status) << c.code;
  }
}

TEST_F(CopyFinishTest, FullVolumeAsksForANewMediumOrStops) {
  auto call = Call(true);
  // The destination folder that short copies were made through is let go, so that the
  // full medium can be taken out.
  call.DestFolder = RealFileSystem().OpenFolder(Path("/"));
  // The weak pointer watches the folder without keeping it open, so its expiry shows that the call
  // gave up the last reference.
  const std::weak_ptr<const TOpenFolder> held = call.DestFolder;
  ASSERT_FALSE(held.expired());
  ui.confirmAnswer = true;
  // Code 3 reports a full volume. The call returns 2 when a new medium is confirmed and 1 when it
  // is refused; only the refusal changes the run status and stops the run.
  EXPECT_EQ(run->Copies().HandleCopyResult(3, call), 2);
  EXPECT_TRUE(held.expired());
  // The test never made /dst/sub, so the call itself has to create it, as a new medium does not
  // have the folder yet.
  EXPECT_TRUE(Exists("/dst/sub"));
  EXPECT_TRUE(ui.questions.last().endsWith("Next File: sub/f.txt"))
      << qPrintable(ui.questions.last());
  EXPECT_EQ(run->RunStatus(), TBuStatus::bsOK);

  ui.confirmAnswer = false;
  EXPECT_EQ(run->Copies().HandleCopyResult(3, call), 1);
  EXPECT_EQ(run->RunStatus(), TBuStatus::bsFull);
  EXPECT_TRUE(ui.Stopped());
}

TEST_F(CopyFinishTest, OldFileThatCannotBeKeptLeavesTheNewOneBesideIt) {
  // The security folder cannot be made (a file has its name): the old copy stays and
  // the new one is kept as report-dup.docx.
  TBackupTask& t = run->Task();
  t.BakFiles = true;
  t.BakSec.DirMode = TSecDirMode::sdSubDir;
  t.BakSec.DirPrefix = "~old";
  Write("/src/report.docx", "new");
  // Its time is set to 1000 seconds after the epoch, so the source written just now is newer and
  // the backup sets out to replace it.
  Write("/dst/report.docx", "old");
  Write("/dst/~old", "in the way");
  ::utimensat(AT_FDCWD, Raw("/dst/report.docx").constData(),
              std::array<timespec, 2>{timespec{1000, 0}, timespec{1000, 0}}.data(), 0);
  Backup();
  EXPECT_EQ(Read("/dst/report.docx"), "old");
  EXPECT_EQ(Read("/dst/report-dup.docx"), "new");
  EXPECT_TRUE(LogText().contains("Copying to replacement file: " + Path("/dst/report-dup.docx")))
      << qPrintable(LogText());
}

TEST_F(CopyFinishTest, EmptyFoldersAreNotLeftAtTheDestination) {
  run->Task().EmptyDirs = true;
  MkDir("/src/empty");
  MkDir("/src/a");
  MkDir("/src/a/b");
  Write("/src/a/b/f", "f");
  // Set after the file was written, since adding a file to a folder changes the folder's own time.
  const struct timespec old[2] = {{1500000000, 0}, {1500000000, 0}};
  ::utimensat(AT_FDCWD, Raw("/src/a/b").constData(), old, 0);
  Backup();
  EXPECT_FALSE(Exists("/dst/empty"));
  EXPECT_EQ(Read("/dst/a/b/f"), "f");
  struct stat st {};
  ::stat(Raw("/dst/a/b").constData(), &st);
  // Copying f into the folder changes its time as well, so this holds only if the folder's times
  // are set after its contents are in place.
  EXPECT_EQ(st.st_mtim.tv_sec, 1500000000) << "a deep folder ends with its own source's times";
}

// The end of a copy gives it its streams, permissions and times through the run's
// disk: a step the disk refuses makes the copy a warning, and the copy stays in place
// with its data.
class CopyPropertiesFaultTest : public CopyFinishTest {
 protected:
  void SetUp() override {
    // Has to come before the base SetUp, which already works with the finished run.
    m_disk = &disk;
    CopyFinishTest::SetUp();
    TBackupTask& t = run->Task();
    t.CopyAltStreams = true;
    t.CopyPermissions = true;
    t.SourceType = TFileSystem::fsExt4;
    MkDir("/src/sub");
    MkDir("/dst/sub");
    Write("/src/sub/f.txt", "data");
    Write("/dst/sub/f.txt", "data");
  }
  qint64 DestWriteTime() {
    struct stat st {};
    ::stat(Raw("/dst/sub/f.txt").constData(), &st);
    return st.st_mtim.tv_sec;
  }

  // Each Fail setter takes the error its step is to return; 0 lets the step through again.
  TFaultFileSystem disk;
};

TEST_F(CopyPropertiesFaultTest, ARefusedStepIsAWarningAndKeepsTheCopy) {
  const struct {
    const char* name;
    void (TFaultFileSystem::*fail)(std::uint32_t);
    std::uint32_t kind;
  } cases[] = {
      {"none", nullptr, 0},
      {"times", &TFaultFileSystem::FailTimes, kFeTimestamp},
      {"permissions", &TFaultFileSystem::FailPermissions, kFePermissions},
      {"streams", &TFaultFileSystem::FailStreams, kFeStreams},
  };
  constexpr std::uint32_t kSourceTime = 1500000000;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The disk is shared by all rows, so the refusal of the row before must be lifted first.
    disk.FailTimes(0);
    disk.FailPermissions(0);
    disk.FailStreams(0);
    if (c.fail) (disk.*c.fail)(kErrorAccessDenied);
    // Differs from kSourceTime, so the write time read afterwards tells whether the copy was given
    // the source's times.
    const struct timespec now[2] = {{1700000000, 0}, {1700000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, Raw("/dst/sub/f.txt").constData(), now, 0), 0);
    auto call = Call(false);
    call.Copy.RName = call.Copy.SName;
    call.Copy.Timestamps.Valid = true;
    call.Copy.Timestamps.LastWriteTime = UnixTimeToFileTime(kSourceTime);
    call.Copy.Timestamps.LastAccessTime = call.Copy.Timestamps.LastWriteTime;
    std::uint32_t r = 2;
    run->Copies().ApplyCopyProperties(call, Path("/dst/sub/f.txt"), r);
    // The result goes in as 2, a copy made, and stays 2 when every step succeeds; one refused step
    // turns it into 512.
    EXPECT_EQ(r, c.fail ? 512u : 2u);
    EXPECT_EQ(Read("/dst/sub/f.txt"), "data");
    // Refused permissions or streams do not keep the times from being set: only the row that
    // refuses the times leaves 1700000000.
    EXPECT_EQ(DestWriteTime(), c.kind == kFeTimestamp ? 1700000000 : kSourceTime);
    if (c.fail) {
      EXPECT_TRUE(LogText().contains(
          FileErrorMessage(kFeWarning | c.kind, Path("/dst/sub/f.txt"), QString())))
          << qPrintable(LogText());
    }
  }
}

TEST_F(CopyPropertiesFaultTest, ACopyWhosePermissionsFailIsCountedWithAWarning) {
  disk.FailPermissions(kErrorAccessDenied);
  const TRunCounters c = BackUpAfresh();
  EXPECT_EQ(Read("/dst/sub/f.txt"), "data");
  EXPECT_EQ(c.CopiedFiles, 1);
  EXPECT_EQ(c.Warnings, 1);
  EXPECT_EQ(c.Errors, 0);
}

// The disk of a run, counting how a copy's times are set: by its name or on the open file.
class TTimesCountingDisk final : public TFileSystemWrapper {
 public:
  using TFileSystemWrapper::TFileSystemWrapper;
  int byName = 0, onFile = 0;
  std::uint32_t SetTimes(const QString& path, const struct timespec times[2],
                         bool followLink) override {
    if (path.endsWith(QStringLiteral("f.txt"))) ++byName;  // not the folders' times
    return Inner().SetTimes(path, times, followLink);
  }
  // An open file comes without a name to filter by, so every call is counted.
  std::uint32_t SetOpenFileTimes(int fd, const struct timespec times[2]) override {
    ++onFile;
    return Inner().SetOpenFileTimes(fd, times);
  }
};

class CopyTimesTest : public CopyFinishTest {
 protected:
  void SetUp() override {
    m_disk = &counting;
    CopyFinishTest::SetUp();
    MkDir("/src/sub");
    Write("/src/sub/f.txt", "data");
    ASSERT_EQ(::utimensat(AT_FDCWD, Raw("/src/sub/f.txt").constData(), kTimes, 0), 0);
  }
  // Read and write time with digits below the second, down to the 100 ns kept.
  static constexpr struct timespec kTimes[2] = {{1600000000, 987654300}, {1700000000, 123456700}};
  TFaultFileSystem faults;
  // Wraps the fault disk and counts before passing a call on, so a refused attempt is counted too.
  // It is declared after faults because it is built from it.
  TTimesCountingDisk counting{faults};
};

TEST_F(CopyTimesTest, ASmallCopyGetsItsTimesOnceOnTheOpenFileAndTheirFailureIsAWarning) {
  for (const bool fail : {false, true}) {
    SCOPED_TRACE(fail);
    faults.FailTimes(fail ? kErrorAccessDenied : 0);
    counting.byName = counting.onFile = 0;
    const TRunCounters c = BackUpAfresh();
    EXPECT_EQ(Read("/dst/sub/f.txt"), "data");
    EXPECT_EQ(c.CopiedFiles, 1);
    EXPECT_EQ(c.Warnings, fail ? 1 : 0);
    // Holds in the refused round as well: a failure on the open file is not followed by a second
    // try by name.
    EXPECT_EQ(counting.onFile, 1);
    EXPECT_EQ(counting.byName, 0);
    const QString warning =
        FileErrorMessage(kFeWarning | kFeTimestamp, Path("/dst/sub/f.txt"), QString());
    EXPECT_EQ(LogText().contains(warning), fail) << qPrintable(LogText());
    if (fail) continue;
    struct stat st {};
    ASSERT_EQ(::stat(Raw("/dst/sub/f.txt").constData(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, kTimes[1].tv_sec);
    // 123456700 ns is a whole number of 100 ns steps, so the value comes through without rounding.
    EXPECT_EQ(st.st_mtim.tv_nsec, kTimes[1].tv_nsec);
  }
}

// The copy that replaces an older one takes its times before its rename; where they
// cannot be set, the copy still takes the older one's place, with the warning.
TEST_F(CopyPropertiesFaultTest, AReplacingCopyWhoseTimesFailTakesItsPlaceWithAWarning) {
  disk.FailTimes(kErrorAccessDenied);
  Write("/src/sub/f.txt", "new data");
  const struct timespec older[2] = {{1700000000, 0}, {1700000000, 0}};
  // The source is 100 seconds newer than the copy, which makes the backup replace it.
  const struct timespec newer[2] = {{1700000100, 0}, {1700000100, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, Raw("/dst/sub/f.txt").constData(), older, 0), 0);
  ASSERT_EQ(::utimensat(AT_FDCWD, Raw("/src/sub/f.txt").constData(), newer, 0), 0);
  const TRunCounters c = Backup();
  EXPECT_EQ(Read("/dst/sub/f.txt"), "new data");
  // The temporary name must be gone, which shows that the rename took place despite the refused
  // times.
  EXPECT_FALSE(Exists("/dst/sub/f.txt.tmp"));
  EXPECT_EQ(c.CopiedFiles, 1);
  EXPECT_EQ(c.Warnings, 1);
  EXPECT_EQ(c.Errors, 0);
}

TEST_F(CopyPropertiesFaultTest, ASourceWhoseArchiveBitCannotBeClearedIsAnErrorAndKeepsTheBit) {
  run->Task().ArchBit = true;
  // Checks that the new file carries the bit to begin with; otherwise finding it at the end would
  // prove nothing.
  ASSERT_NE(ExtFileGetAttr(RealFileSystem(), Path("/src/sub/f.txt"), false) & kFileAttributeArchive,
            0u);
  disk.FailAttributes(kErrorAccessDenied);
  auto call = Call(false);
  call.Copy.SInfo.Attr = kFileAttributeArchive;
  EXPECT_EQ(run->Copies().HandleCopyResult(2, call), 0);
  // The file counts both as copied and as an error, since its data arrived and only the source's
  // bit could not be changed.
  EXPECT_EQ(counters.CopiedFiles, 1);
  EXPECT_EQ(counters.Errors, 1);
  EXPECT_TRUE(call.ArchKept);
  EXPECT_NE(ExtFileGetAttr(RealFileSystem(), Path("/src/sub/f.txt"), false) & kFileAttributeArchive,
            0u);
  EXPECT_TRUE(LogText().contains("Error setting attributes of \"" + Path("/src/sub/f.txt") + "\""))
      << qPrintable(LogText());
}

}  // namespace
