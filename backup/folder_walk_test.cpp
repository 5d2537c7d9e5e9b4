// The walk of a folder's subfolders reads the next subfolder's listings while one is
// walked, and the walk of that next one works from them. The facts of a file that the
// listing left are read from the file its copy opens, with the outcome of a run that
// read them by name.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QThread>
#include <functional>
#include <utility>

#include "backup/folder_listings.h"
#include "backup/testing/run_fixture.h"
#include "foundation/file_error.h"
#include "foundation/size_text.h"
#include "platform/file_attributes.h"
#include "platform/testing/file_system_wrapper.h"

namespace {

class FolderWalkTest : public RunFixture {
 protected:
  TExtensionList entry{TBackupTask::DefaultNewPeriod(45000), TSubDirMode::sdmNormal};
};

TEST_F(FolderWalkTest, TheNextSubfolderIsListedWhileOneIsWalked) {
  MkDir("/src");
  MkDir("/dst");
  for (const char* folder : {"/src/a", "/src/b"}) {
    MkDir(folder);
    Write(QByteArray(folder) + "/early.txt", "1");
  }
  // Files that appear while the first subfolder is walked: its own listing was read
  // when it was entered, the second one's while the first was walked, before them.
  bool added = false;
  ui.onMessages = [&] {
    if (added) return;
    added = true;
    QThread::msleep(100);  // time for the listings begun ahead to be read
    Write("/src/a/late.txt", "2");
    Write("/src/b/late.txt", "2");
  };
  TRunCounters counters;
  bool inSelected = false;
  run->BackupDirEntry({.Source = Path("/src"),
                       .Dest = Path("/dst"),
                       .List = entry,
                       .Counters = counters,
                       .InSelected = inSelected,
                       .DirAttr = kFileAttributeDirectory});
  ui.onMessages = nullptr;
  ASSERT_TRUE(added);
  EXPECT_EQ(counters.CopiedFiles, 2);
  for (const char* folder : {"/dst/a", "/dst/b"}) {
    EXPECT_EQ(Read(QByteArray(folder) + "/early.txt"), "1") << folder;
    EXPECT_FALSE(QFile::exists(Path(QByteArray(folder) + "/late.txt"))) << folder;
  }
}

// The run's disk, counting the opens of source files for reading; onSourceFolder runs
// once when the source folder is first held open, as its first file is examined, after
// its listing was read.
class TOpenCountingDisk final : public TFileSystemWrapper {
 public:
  std::uint32_t Open(const QString& path, TOpenMode mode, TFileDescriptor& fd) override {
    if (mode == TOpenMode::kRead && path.contains(QStringLiteral("/src/"))) ++sourceOpens[path];
    return Inner().Open(path, mode, fd);
  }
  std::shared_ptr<const TOpenFolder> OpenFolder(const QString& path) override {
    if (path.endsWith(QStringLiteral("/src")) && onSourceFolder)
      std::exchange(onSourceFolder, {})();
    return TFileSystemWrapper::OpenFolder(path);
  }
  int StatusInFolder(const TOpenFolder& folder, const QString& path, struct statx& st) override {
    if (path.contains(QStringLiteral("/src/"))) ++sourceLookups;
    return TFileSystemWrapper::StatusInFolder(folder, path, st);
  }
  QHash<QString, int> sourceOpens;
  int sourceLookups = 0;  // source files looked up by name through their folder
  std::function<void()> onSourceFolder;
};

class ListedFactsTest : public RunFixture {
 protected:
  void SetUp() override {
    m_disk = &disk;
    RunFixture::SetUp();
    MkDir("/src");
    MkDir("/dst");
    run->Task().SourceType = TFileSystem::fsExt4;
    run->Task().TargetType = TFileSystem::fsExt4;
    OpenLog(3);
  }
  TRunCounters Backup() { return BackupEntry(entry); }
  void WriteAt(const QByteArray& rel, const QByteArray& data, time_t seconds) {
    Write(rel, data);
    const struct timespec ts[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, Raw(rel).constData(), ts, 0), 0);
  }
  // A record in the archive store for the source file rel (its archive bit cleared):
  // the listing of its folder then reads the status of every file by name.
  void Record(const QByteArray& rel) {
    ASSERT_EQ(WriteFileAttributes(Path(rel), kFileAttributeNormal, false), 0);
  }
  int Opens(const QByteArray& rel) { return disk.sourceOpens.value(Path(rel)); }
  // The log lines written since the log held from lines on, without the times of the
  // lines that carry one, and those among them that hold text.
  QStringList LinesSince(qsizetype from) { return LogLines().mid(from); }
  static QStringList Holding(const QStringList& lines, const QString& text) {
    QStringList found;
    for (const QString& line : lines)
      if (line.contains(text)) found << line;
    return found;
  }

  TOpenCountingDisk disk;
  TExtensionList entry{TBackupTask::DefaultNewPeriod(45000), TSubDirMode::sdmNormal};
};

// Read from the open file, the facts of a new file give what the look by name gave: the
// same copy, log lines and counts, and each file is opened once, its copy reading the
// file the walk opened.
TEST_F(ListedFactsTest, ANewFilesFactsComeFromTheFileItsCopyOpens) {
  QStringList lines[2];
  for (const bool recorded : {false, true}) {
    SCOPED_TRACE(recorded ? "read by name" : "read from the open file");
    ASSERT_EQ(FileFixture::Run("rm", {"-rf", Path("/src"), Path("/dst")}), "");
    MkDir("/src");
    MkDir("/dst");
    WriteAt("/src/a.txt", "12345", 1700000000);
    WriteAt("/src/ro.txt", "abc", 1600000000);
    ASSERT_EQ(::chmod(Raw("/src/ro.txt").constData(), 0444), 0);
    WriteAt("/src/other", "x", 1500000000);
    if (recorded) Record("/src/other");
    disk.sourceOpens.clear();
    const qsizetype mark = LogLines().size();
    const TRunCounters c = Backup();
    EXPECT_EQ(c.CopiedFiles, 3);
    EXPECT_EQ(c.CopiedBytes, 9);
    EXPECT_EQ(c.TotalBytes, 9);
    EXPECT_EQ(Read("/dst/a.txt"), "12345");
    struct stat st {};
    ASSERT_EQ(::stat(Raw("/dst/ro.txt").constData(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 1600000000);
    EXPECT_EQ(st.st_mode & 0777, 0444u);
    if (!recorded) {
      for (const QByteArray f : {"/src/a.txt", "/src/ro.txt", "/src/other"})
        EXPECT_EQ(Opens(f), 1) << f.constData();
    }
    // The lines of the files whose facts are the same either way: the copy's line with
    // the size, and the source's attributes and time.
    const QStringList all = LinesSince(mark);
    for (const char* name : {"\"ro.txt\"", "\"a.txt\""}) {
      const qsizetype at = all.indexOf(Holding(all, QString::fromLatin1(name)).value(0));
      ASSERT_GE(at, 0) << name;
      lines[recorded] << all.mid(at, 3);
    }
  }
  EXPECT_EQ(lines[0], lines[1]);
  EXPECT_TRUE(lines[0].join(u'\n').contains(QStringLiteral(" ra-- ")))
      << qPrintable(lines[0].join(u'\n'));
}

// Between the listing and the copy a file may vanish or grow: a vanished one is logged
// as the error of its copy, and a grown one is copied whole, as when the listing had
// read their facts by name.
TEST_F(ListedFactsTest, AFileThatVanishesOrGrowsAfterTheListingIsCopiedAsBefore) {
  QStringList errors[2];
  for (const bool recorded : {false, true}) {
    SCOPED_TRACE(recorded ? "read by name" : "read from the open file");
    ASSERT_EQ(FileFixture::Run("rm", {"-rf", Path("/src"), Path("/dst")}), "");
    MkDir("/src");
    MkDir("/dst");
    Write("/src/1", "stays");
    Write("/src/2", "vanishes");
    Write("/src/3", "grows");
    if (recorded) Record("/src/1");
    const qsizetype mark = LogLines().size();
    bool changed = false;
    disk.onSourceFolder = [&] {
      changed = true;
      ASSERT_EQ(::unlink(Raw("/src/2").constData()), 0);
      Write("/src/3", " and grows", O_APPEND);
    };
    const TRunCounters c = Backup();
    ASSERT_TRUE(changed);
    EXPECT_EQ(c.CopiedFiles, 2);
    EXPECT_EQ(c.Errors, 1);
    EXPECT_EQ(c.Warnings, 0);
    EXPECT_EQ(Read("/dst/1"), "stays");
    EXPECT_EQ(Read("/dst/3"), "grows and grows");
    EXPECT_FALSE(Exists("/dst/2"));
    const QString error =
        FileErrorMessageOf(QStringLiteral("2"), Path("/dst/2"), kFeCopy | kFeError | kFeNotFound);
    errors[recorded] = Holding(LinesSince(mark), error);
  }
  EXPECT_EQ(errors[0].size(), 1) << qPrintable(LogText());
  EXPECT_EQ(errors[0], errors[1]);
}

// Where a step needs a file's facts before its copy, the listing or the walk reads them
// by name, and a file that is not copied is not opened: a selection by size, a
// destination that holds a copy (an up-to-date copy stays), and a folder with archive
// records (an incremental run leaves the file whose bit is clear).
TEST_F(ListedFactsTest, FactsNeededBeforeTheCopyAreReadByName) {
  Write("/src/big", "0123456789");
  Write("/src/small", "0");
  entry.SizeLimits = {TSizeMode::szLarger, 3, 0};
  TRunCounters c = Backup();
  entry.SizeLimits = {};
  EXPECT_EQ(c.CopiedFiles, 1);
  EXPECT_TRUE(Exists("/dst/big"));
  EXPECT_EQ(Opens("/src/small"), 0);
  EXPECT_TRUE(LogText().contains(QStringLiteral("\"small\" (") + SizeToText(true, 1)))
      << qPrintable(LogText());

  // The copy of big is up to date, the one of small is missing.
  disk.sourceOpens.clear();
  c = Backup();
  EXPECT_EQ(c.CopiedFiles, 1);
  EXPECT_EQ(c.TotalBytes, 11);
  EXPECT_EQ(Opens("/src/big"), 0);
  EXPECT_EQ(Opens("/src/small"), 1);
  EXPECT_TRUE(LogText().contains(QStringLiteral("up to date: \"big\" (") + SizeToText(true, 10)))
      << qPrintable(LogText());

  TBackupTask& t = run->Task();
  t.UseArch = true;
  t.OnlyArch = true;
  for (const char* gone : {"/src/big", "/src/small"}) ASSERT_EQ(::unlink(Raw(gone).constData()), 0);
  Write("/src/cleared", "c");
  Write("/src/set", "s");
  Record("/src/cleared");
  disk.sourceOpens.clear();
  c = Backup();
  EXPECT_EQ(c.CopiedFiles, 1);
  EXPECT_FALSE(Exists("/dst/cleared"));
  EXPECT_TRUE(Exists("/dst/set"));
  EXPECT_EQ(Opens("/src/cleared"), 0);
}

// A run over earlier copies compares nearly every file: once a folder walked held copies,
// the listings begun after it read the files' status ahead, and the walk looks up no
// file by name.
TEST_F(ListedFactsTest, AfterAFolderWithCopiesTheListingReadsTheStatusAhead) {
  for (const QByteArray folder : {"/src/a", "/src/b", "/src/c"}) {
    MkDir(folder);
    Write(folder + "/f", folder);
  }
  EXPECT_EQ(Backup().CopiedFiles, 3);
  disk.sourceLookups = 0;
  const TRunCounters c = Backup();
  EXPECT_EQ(c.CopiedFiles, 0);
  EXPECT_EQ(c.TotalFiles, 3);
  // Only the first folder's listing was begun as a first run's.
  EXPECT_EQ(disk.sourceLookups, 1);
}

// A name filter decides without the facts; the log line of a file it leaves out still
// shows them.
TEST_F(ListedFactsTest, AFileLeftOutByItsNameIsLoggedWithItsFacts) {
  Write("/src/keep.txt", "k");
  Write("/src/skip.log", "0123456");
  entry.FFilter->SetMode(TFilterMode::fmExclude);
  entry.FFilter->SetFilter("*.log");
  const TRunCounters c = Backup();
  EXPECT_EQ(c.CopiedFiles, 1);
  EXPECT_EQ(Opens("/src/skip.log"), 0);
  EXPECT_TRUE(LogText().contains(QStringLiteral("\"skip.log\" (") + SizeToText(true, 7) +
                                 QStringLiteral(" ") + FileAttrToStr(kFileAttributeArchive)))
      << qPrintable(LogText());
}

}  // namespace
