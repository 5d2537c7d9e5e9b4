/*
 * Runs real backup passes over small folder trees and checks the counters, the files left at the
 * destination and the log. A test sets options on run->Task(), writes sources and older copies
 * with chosen times, then calls Backup, often several times on the same run, so that a later pass
 * meets what an earlier one left. The second fixture puts a disk that fails on demand under the
 * same set-up and tries its failures on each form of copy. Task options, run status and the stop
 * flag outlast a pass, so a test that changes them in a loop sets them again each time.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "backup/testing/run_fixture.h"
#include "engine/encryption.h"
#include "foundation/long_path.h"
#include "foundation/whole_file.h"
#include "platform/file_attributes.h"
#include "platform/testing/fault_file_system.h"
#include "platform/testing/qt_printers.h"
#include "platform/win_error.h"

namespace {

// Gives each test an empty /src and /dst, an open log and a task that takes both sides for ext4; a
// test changes just the options it is about.
class BackupDirEntryTest : public RunFixture {
 protected:
  void SetUp() override {
    RunFixture::SetUp();
    MkDir("/src");
    MkDir("/dst");
    entry = std::make_unique<TExtensionList>(TBackupTask::DefaultNewPeriod(45000),
                                             TSubDirMode::sdmNormal);
    run->SetRunStartForTests(now);
    run->Task().SourceType = TFileSystem::fsExt4;
    run->Task().TargetType = TFileSystem::fsExt4;
    run->Task().TaskBufferSize = 1 << 20;
    OpenLog();
  }
  // The counters are those of one pass, not a running sum: a second pass over two unchanged files
  // returns 0 copied and 2 in total.
  TRunCounters Backup(const QByteArray& dest = "/dst") { return BackupEntry(*entry, dest); }
  // Sets access and modification time alike, in whole seconds. A link gets the time itself, not
  // its target.
  void SetMTime(const QByteArray& rel, time_t seconds) {
    const struct timespec ts[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, Raw(rel).constData(), ts, AT_SYMLINK_NOFOLLOW), 0);
  }
  // Tells a copy left alone from one replaced by a new file of the same content: the replacement
  // has another inode. A missing file gives 0, as st starts zeroed.
  ino_t Inode(const QByteArray& rel) {
    struct stat st {};
    ::lstat(Raw(rel).constData(), &st);
    return st.st_ino;
  }

  std::unique_ptr<TExtensionList> entry;
};

TEST_F(BackupDirEntryTest, UpdateCopiesOnceThenKeepsAHistoryOfReplacedFiles) {
  MkDir("/src/sub");
  MkDir("/src/sub/deep");
  Write("/src/a.txt", "A");
  Write("/src/sub/deep/b.txt", "B");
  Write("/src/Korvane.lock", "lock");
  SetMTime("/src/a.txt", 1700000000);
  // Set after the folder is filled, since making "deep" in it changes its time. The same holds at
  // the destination, so the run must set a folder's time after writing into it.
  SetMTime("/src/sub", 1600000000);

  TRunCounters c = Backup();
  // Korvane.lock is neither copied nor counted, so three files in the source make 2.
  EXPECT_EQ(c.CopiedFiles, 2);
  EXPECT_EQ(c.TotalFiles, 2);
  EXPECT_EQ(c.Errors, 0);
  EXPECT_EQ(Read("/dst/a.txt"), "A");
  EXPECT_EQ(Read("/dst/sub/deep/b.txt"), "B");
  EXPECT_FALSE(Exists("/dst/Korvane.lock"));
  struct stat st {};
  ::stat(Raw("/dst/sub").constData(), &st);
  EXPECT_EQ(st.st_mtim.tv_sec, 1600000000) << "folder times follow their source";

  const ino_t inode = Inode("/dst/a.txt");
  c = Backup();
  EXPECT_EQ(c.CopiedFiles, 0);
  EXPECT_EQ(c.TotalFiles, 2);
  EXPECT_EQ(Inode("/dst/a.txt"), inode);

  // A changed file replaces its copy; the copy joins the numbered history.
  TBackupTask& t = run->Task();
  t.BakFiles = true;
  t.BakSec.FileSuffix = "bak-#";
  // With room for three, each older copy moves up by one and none is dropped: "A" becomes bak-1,
  // "old1" goes from 1 to 2 and "old2" from 2 to 3. The number stands before the extension, as in
  // "a.bak-1.txt".
  t.BakSec.MaxHist = 3;
  Write("/dst/a.bak-1.txt", "old1");
  Write("/dst/a.bak-2.txt", "old2");
  Write("/src/a.txt", "A2");
  SetMTime("/src/a.txt", 1700000100);
  c = Backup();
  EXPECT_EQ(c.CopiedFiles, 1);
  EXPECT_EQ(Read("/dst/a.txt"), "A2");
  EXPECT_EQ(Read("/dst/a.bak-1.txt"), "A");
  EXPECT_EQ(Read("/dst/a.bak-2.txt"), "old1");
  EXPECT_EQ(Read("/dst/a.bak-3.txt"), "old2");
  EXPECT_FALSE(Exists("/dst/a.txt.tmp"));
  EXPECT_TRUE(LogText().contains("Copied: \"a.txt\" (U)")) << qPrintable(LogText());
}

// A copy that replaces an older one is written under a temporary name beside it: the
// first of "name.tmp" and "name.~tmp" that no file of an earlier run holds, where a
// leftover at "name.~tmp" is removed first. What the listing holds there is looked
// at; what it does not hold is known to be free.
TEST_F(BackupDirEntryTest, AReplacingCopyTakesTheTemporaryNameLeftoversLeaveFree) {
  const struct {
    const char* name;
    bool tmp, otherTmp;  // leftovers at "f.txt.tmp" and "f.txt.~tmp"
    const char* left;    // the folder afterwards
  } cases[] = {
      {"no leftover", false, false, "f.txt"},
      {"at the second name", false, true, "f.txt\nf.txt.~tmp"},
      {"at the first name", true, false, "f.txt\nf.txt.tmp"},
      {"at both names", true, true, "f.txt\nf.txt.tmp"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs a fresh folder, as the listing below is compared whole and would show
    // leftovers of the case before.
    ASSERT_EQ(FileFixture::Run("rm", {"-rf", Path("/dst")}), "");
    MkDir("/dst");
    Write("/dst/f.txt", "old");
    SetMTime("/dst/f.txt", 1700000000);
    if (c.tmp) Write("/dst/f.txt.tmp", "leftover");
    if (c.otherTmp) Write("/dst/f.txt.~tmp", "leftover");
    Write("/src/f.txt", "new");
    SetMTime("/src/f.txt", 1700000100);
    const TRunCounters counters = Backup();
    EXPECT_EQ(counters.CopiedFiles, 1) << qPrintable(LogText());
    EXPECT_EQ(counters.Errors, 0);
    EXPECT_EQ(Read("/dst/f.txt"), "new");
    struct stat st {};
    ASSERT_EQ(::stat(Raw("/dst/f.txt").constData(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 1700000100) << "the copy has its source's time";
    EXPECT_EQ(FileFixture::Run("ls", {"-A", Path("/dst")}), QString::fromLatin1(c.left));
    // The listing shows only names; the content proves that the copy was not written through the
    // leftover.
    if (c.tmp) {
      EXPECT_EQ(Read("/dst/f.txt.tmp"), "leftover");
    }
  }
}

// A copy removes the forms of its file that another method left at the destination
// (as the listing shows them) and nothing else: a plain copy of "f.txt" removes
// "f.txt.gz" and the like, while "g.txt.gz", the form of another file, and "f.txt.bak"
// stay.
TEST_F(BackupDirEntryTest, ACopyRemovesTheOtherFormsOfItsFileOnly) {
  const struct {
    const char* name;
    const char* before;  // the destination folder before the run
  } cases[] = {
      {"no other form", ""},
      {"one other form", "f.txt.gz"},
      {"every other form", "f.txt.enc\nf.txt.gz\nf.txt.gze\nf.txt.zip"},
      {"forms of other names", "f.txt.bak\ng.txt.gz"},
  };
  Write("/src/f.txt", "new");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(FileFixture::Run("rm", {"-rf", Path("/dst")}), "");
    MkDir("/dst");
    QString left = QStringLiteral("f.txt");
    for (const QString& name : QString::fromLatin1(c.before).split(u'\n', Qt::SkipEmptyParts)) {
      Write("/dst/" + name.toLatin1(), "old form");
      // The expected listing is derived from the names put there: those beginning with "f.txt."
      // must go, except "f.txt.bak". For the last case "f.txt", "f.txt.bak" and "g.txt.gz" remain.
      if (!name.startsWith(u"f.txt.") || name == u"f.txt.bak") left += u'\n' + name;
    }
    const TRunCounters counters = Backup();
    EXPECT_EQ(counters.CopiedFiles, 1) << qPrintable(LogText());
    EXPECT_EQ(counters.Errors, 0);
    EXPECT_EQ(Read("/dst/f.txt"), "new");
    QStringList expected = left.split(u'\n');
    expected.sort();
    EXPECT_EQ(FileFixture::Run("ls", {"-A", Path("/dst")}), expected.join(u'\n'));
  }
}

// A difference counts as none within 2 seconds of zero or of one hour. So 3602 is 2 away from 3600
// and is not copied, while 3603 is 3 away and is; likewise 1 is not copied and 3 is. Both files
// hold one byte, so their sizes never differ.
TEST_F(BackupDirEntryTest, TimeComparisonWithTheDaylightSavingHour) {
  TBackupTask& t = run->Task();
  t.CompareMode = 0;
  t.DeltaTime = 2;
  t.DstIgnore = 1;
  const struct {
    int newer;
    bool copied;
  } cases[] = {{3600, false}, {3602, false}, {3603, true}, {1, false}, {3, true}};
  for (const auto& c : cases) {
    Write("/src/f", "x");
    Write("/dst/f", "y");
    SetMTime("/dst/f", 1700000000);
    SetMTime("/src/f", 1700000000 + c.newer);
    EXPECT_EQ(Backup().CopiedFiles, c.copied ? 1 : 0) << c.newer;
  }
}

// The size compared is the unpacked one that the gzip form records, 5000 here, not the much
// smaller size of the .gz file itself.
TEST_F(BackupDirEntryTest, CompressedCopiesCompareTheirStoredSize) {
  TBackupTask& t = run->Task();
  t.Compress = true;
  t.CompareMode = 3;
  Write("/src/c.txt", QByteArray(5000, 'c'));
  Write("/src/empty", "");
  Write("/dst/c.txt", "plain form goes");
  EXPECT_EQ(Backup().CopiedFiles, 2);
  EXPECT_FALSE(Exists("/dst/c.txt"));
  int code = -1;
  const QString unpacked = FileFixture::Run("gzip", {"-dc", Path("/dst/c.txt.gz")}, &code);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(unpacked, QString(5000, 'c'));

  EXPECT_EQ(Backup().CopiedFiles, 0) << "same stored size; the empty file is never copied again";
  // Only this copy is damaged, so one file is copied and the empty one still is not.
  Write("/dst/c.txt.gz", "not gzip");
  EXPECT_EQ(Backup().CopiedFiles, 1) << "an unreadable stored size copies again";
}

TEST_F(BackupDirEntryTest, LinksAreWrittenAsLinkFilesOrFollowedWithoutLoops) {
  MkDir("/src/real");
  Write("/src/real/x.txt", "x");
  MkDir("/other");
  Write("/other/y.txt", "y");
  // This link leads back to the folder that holds it, so following it would never end; the other
  // one leads out of the source.
  Link(Raw("/src"), "/src/loop");
  Link(Raw("/other"), "/src/out");
  TBackupTask& t = run->Task();
  t.IgnoreJunctions = false;
  Backup();
  EXPECT_EQ(Read("/dst/out.kvlink"), "\xEF\xBB\xBF# Junction\r\n" + Raw("/other") + "\r\n2\r\n");
  EXPECT_TRUE(Exists("/dst/loop.kvlink"));
  EXPECT_FALSE(Exists("/dst/out/y.txt"));

  // Now links are followed: x.txt comes through the real folder and y.txt through "out", which
  // makes 2 copies, while "loop" is skipped and logged.
  t.UseJunctions = true;
  const TRunCounters c = Backup("/dst2");
  EXPECT_EQ(Read("/dst2/out/y.txt"), "y");
  EXPECT_EQ(Read("/dst2/real/x.txt"), "x");
  EXPECT_FALSE(Exists("/dst2/loop"));
  EXPECT_EQ(c.CopiedFiles, 2);
  EXPECT_TRUE(LogText().contains(" - recursive (skipped)")) << qPrintable(LogText());

  // Followed across to its own drive folder, the link itself recorded where it was.
  t.FollowJunctions = true;
  t.DriveId = "Drv?";
  run->SetRunBaseFolderForTests(Path("/base"));
  Backup("/dst3");
  QByteArray y;
  // The target's full path is kept below "Drv" in the base folder; the "?" of DriveId leaves
  // nothing in the name here.
  EXPECT_TRUE(ReadWholeFile(Path("/base") + "/Drv" + Path("/other") + "/y.txt", y));
  EXPECT_EQ(y, "y");
  EXPECT_TRUE(Exists("/dst3/out.kvlink"));
  EXPECT_FALSE(Exists("/dst3/out"));
}

TEST_F(BackupDirEntryTest, IncrementalCopiesByArchiveAttributeAndClearsIt) {
  TBackupTask& t = run->Task();
  t.UseArch = true;
  t.ArchBit = true;
  Write("/src/a", "a");
  Write("/src/b", "b");
  // The byte E9 alone is not valid UTF-8, so a name converted there and back carelessly would not
  // be found again.
  Write("/src/caf\xe9", "not UTF-8");
  EXPECT_EQ(Backup().CopiedFiles, 3);
  EXPECT_EQ(Read("/dst/caf\xe9"), "not UTF-8") << "the name keeps its bytes";
  // The cleared attribute is what lets the next pass copy nothing; rewriting b then makes that one
  // file due again.
  EXPECT_EQ(ExtFileGetAttr(RealFileSystem(), Path("/src/a"), false) & kFileAttributeArchive, 0u);
  EXPECT_EQ(Backup().CopiedFiles, 0);
  Write("/src/b", "b2");
  EXPECT_EQ(Backup().CopiedFiles, 1);
  EXPECT_EQ(Read("/dst/b"), "b2");
}

TEST_F(BackupDirEntryTest, FileAbove4GiBIsRefusedForFat) {
  run->Task().TargetType = TFileSystem::fsFat;
  const int fd = ::open(Raw("/src/big").constData(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  // The file is only extended, not written, so it takes next to no disk space. FAT32 holds at most
  // 4294967295 bytes in a file; this one has 4294967297.
  ASSERT_EQ(::ftruncate(fd, (off_t{1} << 32) + 1), 0);
  ::close(fd);
  const TRunCounters c = Backup();
  EXPECT_EQ(c.Errors, 1);
  EXPECT_EQ(c.BytesNotCopied, (std::int64_t{1} << 32) + 1);
  EXPECT_FALSE(Exists("/dst/big"));
  EXPECT_TRUE(
      LogText().contains("File size exceeds maximum of 4GB for FAT32 destinations: \"big\""));
}

TEST_F(BackupDirEntryTest, FullDestinationStopsWithoutAPartialFile) {
  // The volume holds 65536 bytes and the source has 400000, so the copy is already under way when
  // space runs out. Mounting may not be permitted, and then the test is skipped.
  if (!Mount("/small", "tmpfs", "size=64k")) GTEST_SKIP() << "no tmpfs mount";
  Write("/src/big", QByteArray(400000, 'b'));
  const TRunCounters c = Backup("/small");
  EXPECT_EQ(run->RunStatus(), TBuStatus::bsFull);
  EXPECT_TRUE(ui.Stopped());
  EXPECT_EQ(c.CopiedFiles, 0);
  EXPECT_EQ(FileFixture::Run("ls", {"-A", Path("/small")}), "");
  EXPECT_TRUE(LogText().contains("Canceled because of full destination volume"));
}

// One file backed up through a disk that fails at one step of its copy. In every form
// of copy, over an older copy or to a new name, a failure leaves no file under the
// copy's name but the older copy as it was, and no temporary file beside it.
class CopyFaultTest : public BackupDirEntryTest {
 protected:
  void SetUp() override {
    // Set before the base set-up, so that what is made there can already use the failing disk.
    m_disk = &disk;
    BackupDirEntryTest::SetUp();
    // Must follow the base set-up, which sets 1 MiB. With 65536 bytes the 200000 of the source
    // take four blocks, and a failure at 100000 falls into the second.
    run->Task().TaskBufferSize = 1 << 16;
  }
  QString Listing(const QByteArray& rel) { return FileFixture::Run("ls", {"-A", Path(rel)}); }

  TFaultFileSystem disk;
};

// A form of copy: the task options that choose it and the extension its copy then gets, which must
// agree.
struct TForm {
  const char* name;
  bool compress;
  bool zip;
  bool encrypt;
  const char* ext;
};

enum class TFault {
  kNone,
  kDiskFullAtOnce,
  kDiskFullMidway,
  kNamingFails,
  kMoveFails,
  kSourceGone,
  kSourceCut
};

struct TFaultCase {
  const char* name;
  TFault fault;
};

// Bytes that do not compress, so that a full disk is met midway in every form.
QByteArray Noise(int size) {
  QByteArray data(size, Qt::Uninitialized);
  // A fixed start value gives the same bytes in every run, so a failing case can be repeated.
  std::uint32_t x = 12345;
  for (char& c : data) {
    x = x * 1103515245u + 12345u;
    // The high byte is taken because the low bits of such a generator repeat after a few steps and
    // would compress.
    c = static_cast<char>(x >> 24);
  }
  return data;
}

// Five forms, seven faults, with and without an older copy: 70 passes on one run and one disk, so
// each pass first undoes what the one before set.
TEST_F(CopyFaultTest, AFailedStepKeepsTheOlderCopyAndLeavesNothingElse) {
  const TForm forms[] = {{"plain", false, false, false, ""},
                         {"gzip", true, false, false, ".gz"},
                         {"encrypted", false, false, true, ".enc"},
                         {"encrypted gzip", true, false, true, ".gze"},
                         {"zip", true, true, false, ".zip"}};
  const TFaultCase faults[] = {{"none", TFault::kNone},
                               {"disk full at once", TFault::kDiskFullAtOnce},
                               {"disk full midway", TFault::kDiskFullMidway},
                               {"naming fails", TFault::kNamingFails},
                               {"placing the copy fails", TFault::kMoveFails},
                               {"source gone", TFault::kSourceGone},
                               {"source cut midway", TFault::kSourceCut}};
  const int size = 200000;
  const QByteArray previous("the previous copy");
  Write("/src/f.txt", Noise(size));
  for (const TForm& form : forms) {
    TBackupTask& t = run->Task();
    t.Compress = form.compress;
    t.CompressAsZip = form.zip;
    t.ActPwd = form.encrypt ? QStringLiteral("secret") : QString();
    // Null drops the encryption of the form before; without it the zip form would still have that
    // of "encrypted gzip".
    run->Copies().SetEncryption(form.encrypt ? run->MakeEncryption() : nullptr);
    const QByteArray copy = QByteArray("/dst/f.txt") + form.ext;
    for (const TFaultCase& fault : faults) {
      for (const bool hadCopy : {false, true}) {
        SCOPED_TRACE(testing::Message() << form.name << ", " << fault.name
                                        << (hadCopy ? ", over an older copy" : ", new"));
        ASSERT_EQ(FileFixture::Run("rm", {"-rf", Path("/dst")}), "");
        MkDir("/dst");
        // The older copy is older than the source, so that it is replaced.
        if (hadCopy) {
          Write(copy, previous);
          const struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
          ASSERT_EQ(::utimensat(AT_FDCWD, Raw(copy).constData(), old, 0), 0);
        }
        // Clears all four faults, as a fault set for one case would otherwise stay on for the
        // next.
        disk.FillDiskAfter(TFaultFileSystem::kNoLimit);
        disk.FailNaming(0);
        disk.FailRenames(0);
        disk.Vanish(QString());
        switch (fault.fault) {
          case TFault::kNone:
            break;
          case TFault::kDiskFullAtOnce:
            disk.FillDiskAfter(0);
            break;
          case TFault::kDiskFullMidway:
            // Half the source, 100000 bytes. As noise does not shrink, each form has more than
            // that to write and meets the limit midway.
            disk.FillDiskAfter(size / 2);
            break;
          case TFault::kNamingFails:
            disk.FailNaming(kErrorAccessDenied);
            break;
          case TFault::kMoveFails:
            disk.FailRenames(kErrorAccessDenied);
            break;
          case TFault::kSourceGone:
            disk.Vanish(Path("/src/f.txt"));
            break;
          case TFault::kSourceCut:
            disk.Vanish(Path("/src/f.txt"), size / 2);
            break;
        }
        // A full disk stops the run and sets its status to bsFull; both are put back so that the
        // next pass starts as a new run would.
        ui.SetStopped(false);
        run->SetRunStatus(TBuStatus::bsOK);
        const TRunCounters c = Backup();
        // Cuts off "/dst/", five characters: "/dst/f.txt.gz" gives "f.txt.gz", as the listing
        // shows it.
        const QString name = QString::fromLatin1(copy.mid(5));
        // A new copy is named as its unnamed file is linked in; only an older copy is
        // replaced by a rename.
        if (fault.fault == TFault::kNone || (fault.fault == TFault::kMoveFails && !hadCopy)) {
          EXPECT_EQ(c.CopiedFiles, 1) << qPrintable(LogText());
          // The bytes depend on the form, so the check is only that the older content is gone.
          EXPECT_NE(Read(copy), previous);
          EXPECT_EQ(Listing("/dst"), name);
          continue;
        }
        EXPECT_EQ(c.CopiedFiles, 0);
        // The whole listing is compared, so a temporary file left behind fails the case as much as
        // a partial copy does.
        EXPECT_EQ(Listing("/dst"), hadCopy ? name : QString());
        if (hadCopy) {
          EXPECT_EQ(Read(copy), previous);
        }
      }
    }
  }
}

}  // namespace
