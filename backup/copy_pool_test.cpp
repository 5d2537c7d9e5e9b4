// Copies side by side: whatever the number of copy workers, a backup writes the same
// files, the same log and the same counts, also when a file fails, the destination
// fills up or the run is cancelled midway; and the speed limit is one budget for all.
#include "backup/copy_pool.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/stat.h>

#include <QDirIterator>
#include <map>
#include <tuple>

#include "backup/testing/held_files.h"
#include "backup/testing/run_fixture.h"
#include "engine/encryption.h"
#include "platform/file_attributes.h"
#include "platform/testing/fault_file_system.h"
#include "platform/testing/file_system_wrapper.h"

namespace {

// Keeps apart the paths the run asks the disk about (whether they may stall) by
// whether they were there when asked.
class TStallAsks final : public TFileSystemWrapper {
 public:
  using TFileSystemWrapper::TFileSystemWrapper;
  bool MayStall(const QString& path) override {
    {
      std::lock_guard lock(m_mutex);
      (QFileInfo::exists(path) ? asked : missing).append(path);
    }
    return TFileSystemWrapper::MayStall(path);
  }
  void Clear() {
    asked.clear();
    missing.clear();
  }
  std::mutex m_mutex;
  QStringList asked, missing;
};

// Bytes that compress a little and differ by seed.
QByteArray Data(int size, std::uint32_t seed) {
  QByteArray data(size, Qt::Uninitialized);
  std::uint32_t x = seed;
  for (int i = 0; i < size; ++i) {
    x = x * 1103515245u + 12345u;
    data[i] = static_cast<char>((i % 7 == 0) ? 'k' : (x >> 24));
  }
  return data;
}

// What one backup left behind.
struct TOutcome {
  std::map<QString, QByteArray> files;  // relative path -> bytes (encrypted: size only)
  QStringList log;
  TRunCounters counters;
  TBuStatus status = TBuStatus::bsOK;
};

// The counters as one comparable, printable value.
auto Counts(const TRunCounters& c) {
  return std::make_tuple(c.TotalFiles, c.TotalBytes, c.CopiedFiles, c.CopiedBytes, c.BytesNotCopied,
                         c.Warnings, c.Errors);
}

class CopyPoolTest : public RunFixture {
 protected:
  void SetUp() override {
    m_disk = &asks;
    RunFixture::SetUp();
    TBackupTask& t = run->Task();
    t.SourceType = TFileSystem::fsExt4;
    t.TargetType = TFileSystem::fsExt4;
    t.TaskBufferSize = 1 << 20;
    t.ArchBit = false;
    OpenLog();
  }

  // The source tree, as version 1 or 2 (three files changed, one of them large). Small
  // files are copied on the run's thread, the others on workers.
  void MakeTree(int version) {
    FileFixture::Run("rm", {"-rf", Path("/src")});
    MkDir("/src");
    MkDir("/src/sub");
    MkDir("/src/sub/deep");
    const struct {
      const char* rel;
      int size;
    } files[] = {{"/src/a0.txt", 900},
                 {"/src/b1.bin", 150000},
                 {"/src/c2.bin", 70000},
                 {"/src/d3.txt", 12},
                 {"/src/e4.bin", 260000},
                 {"/src/f5.bin", 90000},
                 {"/src/g6.txt", 3000},
                 {"/src/h7.bin", 130000},
                 {"/src/i8.bin", 80000},
                 {"/src/j9.txt", 1},
                 {"/src/sub/k.bin", 100000},
                 {"/src/sub/l.txt", 500},
                 {"/src/sub/deep/m.bin", 300000},
                 {"/src/sub/deep/n.bin", 66000}};
    std::uint32_t seed = 1;
    for (const auto& f : files) {
      const QByteArray rel(f.rel);
      const bool changed = version == 2 && (rel.endsWith("c2.bin") || rel.endsWith("g6.txt") ||
                                            rel.endsWith("m.bin"));
      Write(rel, Data(f.size + (changed ? 17 : 0), seed++ + (changed ? 100 : 0)));
      SetMTime(rel, 1700000000 + (changed ? 5000 : 0) + static_cast<int>(seed));
    }
    // The folders' times show in the log where their copies get them.
    for (const char* folder : {"/src/sub/deep", "/src/sub", "/src"}) SetMTime(folder, 1690000000);
  }
  // Ten files small enough to be copied on the run's thread, and one large file.
  void MakeSmallTree(const QByteArray& large) {
    FileFixture::Run("rm", {"-rf", Path("/src")});
    MkDir("/src");
    for (int i = 0; i < 10; ++i) {
      const QByteArray rel = "/src/s" + QByteArray::number(i);
      Write(rel, Data(1000 + 3000 * i, i + 1));
      SetMTime(rel, 1700000000 + i);
    }
    Write(large, Data(400000, 99));
    SetMTime(large, 1700000100);
    SetMTime("/src", 1690000000);
  }
  void SetMTime(const QByteArray& rel, time_t seconds) {
    const struct timespec ts[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, Raw(rel).constData(), ts, AT_SYMLINK_NOFOLLOW), 0);
  }

  // One backup of /src into dest with workers copy workers.
  TOutcome Backup(int workers, const QByteArray& dest = "/dst") {
    run->Copies().SetWorkers(workers);
    ui.SetStopped(false);
    run->SetRunStatus(TBuStatus::bsOK);
    const qsizetype before = LogLines().size();
    TOutcome o;
    bool inSelected = false;
    run->SetCurrentDestFolder(Path(dest));
    run->BackupDirEntry({.Source = Path("/src"),
                         .Dest = Path(dest),
                         .List = entry,
                         .Counters = o.counters,
                         .InSelected = inSelected,
                         .DirAttr = kFileAttributeDirectory});
    o.log = LogLines().mid(before);
    o.status = run->RunStatus();
    const bool encrypted = run->Copies().Encryption() != nullptr;
    QDirIterator it(Path(dest), QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString path = it.next();
      const QByteArray rel = it.filePath().mid(Path(dest).size()).toUtf8();
      o.files[QString::fromUtf8(rel)] =
          encrypted ? QByteArray::number(QFileInfo(path).size()) : Read(dest + rel);
    }
    return o;
  }

  // The outcome of the same backup with each number of workers equals the one of a
  // single worker, field by field.
  void ExpectSameWithEveryCount(const std::function<TOutcome(int)>& backup) {
    const TOutcome one = backup(1);
    for (const int workers : {2, 8}) {
      SCOPED_TRACE(testing::Message() << workers << " workers");
      const TOutcome many = backup(workers);
      EXPECT_EQ(Counts(many.counters), Counts(one.counters));
      EXPECT_EQ(many.status, one.status);
      EXPECT_EQ(many.log.join(u'\n').toStdString(), one.log.join(u'\n').toStdString());
      ASSERT_EQ(many.files.size(), one.files.size());
      for (const auto& [rel, bytes] : one.files) {
        const auto found = many.files.find(rel);
        ASSERT_NE(found, many.files.end()) << qPrintable(rel);
        EXPECT_TRUE(found->second == bytes) << qPrintable(rel);
      }
    }
  }

  void ClearDest(const QByteArray& dest = "/dst") {
    FileFixture::Run("find", {Path(dest), "-mindepth", "1", "-delete"});
  }

  TExtensionList entry{TBackupTask::DefaultNewPeriod(45000), TSubDirMode::sdmNormal};
  TFaultFileSystem disk;
  TStallAsks asks{disk};
};

TEST_F(CopyPoolTest, EveryFormWritesTheSameWithAnyNumberOfWorkers) {
  MkDir("/dst");
  const struct {
    const char* name;
    bool compress;
    bool encrypt;
    bool verify;
  } forms[] = {{"plain", false, false, false},
               {"gzip", true, false, false},
               {"encrypted", false, true, false},
               {"encrypted gzip", true, true, false},
               {"verified", false, false, true}};
  for (const auto& form : forms) {
    SCOPED_TRACE(form.name);
    TBackupTask& t = run->Task();
    t.Compress = form.compress;
    t.Verify = form.verify;
    t.ActPwd = form.encrypt ? QStringLiteral("secret") : QString();
    run->Copies().SetEncryption(form.encrypt ? run->MakeEncryption() : nullptr);
    // A first backup into an empty destination, then one over it with three files
    // changed, whose old copies go into a numbered history.
    ExpectSameWithEveryCount([&](int workers) {
      ClearDest();
      MakeTree(1);
      t.BakFiles = false;
      TOutcome first = Backup(workers);
      EXPECT_EQ(first.counters.CopiedFiles, 14);
      MakeTree(2);
      t.BakFiles = true;
      t.BakSec.FileSuffix = "bak-#";
      t.BakSec.MaxHist = 3;
      TOutcome second = Backup(workers);
      EXPECT_EQ(second.counters.CopiedFiles, 3);
      second.log = first.log + second.log;
      return second;
    });
    if (form.encrypt) {
      // The encrypted copies hold their sources: compared after decryption.
      for (const char* rel : {"/e4.bin", "/sub/deep/m.bin", "/a0.txt"}) {
        TCompareThread compare(Path(QByteArray("/dst") + rel + (form.compress ? ".gze" : ".enc")),
                               Path(QByteArray("/src") + rel), run->Copies().Encryption(),
                               form.compress, false, 1 << 16);
        compare.Start();
        while (!compare.WaitFor(1000)) {
        }
        EXPECT_EQ(compare.ErrorCode() & 0xFFF, 0u) << rel;
      }
    }
  }
  run->Copies().SetEncryption(nullptr);
}

TEST_F(CopyPoolTest, AFailedFileGivesTheSameLogAndCounts) {
  MkDir("/dst");
  // A large file in the middle cannot be read; the files around it are copied.
  ExpectSameWithEveryCount([&](int workers) {
    ClearDest();
    MakeTree(1);
    disk.Vanish(Path("/src/f5.bin"));
    TOutcome o = Backup(workers);
    disk.Vanish(QString());
    EXPECT_EQ(o.counters.Errors, 1);
    EXPECT_EQ(o.counters.CopiedFiles, 13);
    return o;
  });
}

TEST_F(CopyPoolTest, TheOldCopiesReplacedAreLetGoWithTheirCopies) {
  MkDir("/dst");
  for (const int workers : {1, 8}) {
    SCOPED_TRACE(testing::Message() << workers << " workers");
    ClearDest();
    MakeTree(1);
    Backup(workers);
    MakeTree(2);
    EXPECT_EQ(Backup(workers).counters.CopiedFiles, 3);
    TReplacedCopy::WaitReleased();
    EXPECT_EQ(HeldRemovedFilesBelow(Path("/dst")), 0);
  }
}

TEST_F(CopyPoolTest, AFullDestinationStopsTheCopiesBehindIt) {
  if (!Mount("/small", "tmpfs", "size=256k")) GTEST_SKIP() << "no tmpfs mount";
  // Small files, copied in place, and a file larger than the destination, which goes
  // to a worker; the files behind it are on their way when more than one runs.
  ExpectSameWithEveryCount([&](int workers) {
    ClearDest("/small");
    MakeSmallTree("/src/big");
    TOutcome o = Backup(workers, "/small");
    EXPECT_EQ(o.status, TBuStatus::bsFull);
    EXPECT_TRUE(o.log.join(u'\n').contains("Canceled because of full destination volume"));
    EXPECT_FALSE(o.files.contains("/big"));
    return o;
  });
}

TEST_F(CopyPoolTest, ACopyThatFoundTheRoomTakenByTheCopiesBehindItIsMadeAgainAlone) {
  if (!Mount("/small", "tmpfs", "size=256k")) GTEST_SKIP() << "no tmpfs mount";
  // The walk's first file hangs while its second, which fits on its own but not beside
  // the first, is copied on another worker into the room the first needs. With one
  // worker the first is copied and the second finds the volume full: so with any.
  ExpectSameWithEveryCount([&](int workers) {
    ClearDest("/small");
    FileFixture::Run("rm", {"-rf", Path("/src")});
    MkDir("/src");
    for (const char* name : {"/src/p", "/src/q", "/src/r", "/src/s"}) Write(name, "x");
    QList<QByteArray> order;  // the names in the order the walk meets them
    for (QDirIterator it(Path("/src"), QDir::Files); it.hasNext();)
      order << "/" + it.nextFileInfo().fileName().toUtf8();
    const int sizes[] = {80000, 200000, 3000, 3000};
    for (int i = 0; i < 4; ++i) {
      Write("/src" + order[i], Data(sizes[i], i + 1));
      SetMTime("/src" + order[i], 1700000000 + i);
    }
    SetMTime("/src", 1690000000);
    const QString secondCopy = Path("/small" + order[1]);
    disk.Stall(Path("/src" + order[0]));
    int waits = 0;  // a guard against a hang, should the second copy never come
    ui.onMessages = [&] {
      if (workers == 1 || QFileInfo::exists(secondCopy) || ++waits > 5000) disk.EndStall();
    };
    TOutcome o = Backup(workers, "/small");
    ui.onMessages = nullptr;
    disk.EndStall();
    EXPECT_EQ(o.status, TBuStatus::bsFull);
    EXPECT_TRUE(o.files.contains(QString::fromUtf8(order[0])));
    EXPECT_FALSE(o.files.contains(QString::fromUtf8(order[1])));
    return o;
  });
}

TEST_F(CopyPoolTest, ACancelStopsTheCopiesBehindTheCancelledOne) {
  MkDir("/dst");
  // The run is cancelled while it waits for the one copy whose reads hang (the others
  // are small and copied in place, or handed to workers behind it).
  ExpectSameWithEveryCount([&](int workers) {
    ClearDest();
    MakeSmallTree("/src/hangs");
    disk.Stall(Path("/src/hangs"));
    ui.onMessages = [&] {
      if (run->Copies().WorkerForTests() && !run->Copies().WorkerForTests()->Done() &&
          !ui.Stopped()) {
        ui.SetStopped(true);  // the progress window's cancel button
        run->CancelRun(false);
        disk.EndStall();
      }
    };
    TOutcome o = Backup(workers);
    ui.onMessages = nullptr;
    disk.EndStall();
    EXPECT_EQ(o.status, TBuStatus::bsCanceled);
    EXPECT_FALSE(o.files.contains("/hangs"));
    return o;
  });
}

TEST_F(CopyPoolTest, AFolderMadeForItsFirstFileIsAskedAboutOnceItIsThere) {
  // Without empty folders a destination folder is made for the first file copied into
  // it. Asked before, the disk finds no folder, which "may stall", and the answer held
  // for the folder would send each of its small files to a thread of its own.
  MkDir("/dst");
  run->Task().EmptyDirs = true;
  for (const int workers : {1, 8}) {
    SCOPED_TRACE(testing::Message() << workers << " workers");
    ClearDest();
    FileFixture::Run("rm", {"-rf", Path("/src")});
    MkDir("/src");
    MkDir("/src/new");
    for (const char* rel : {"/src/new/a", "/src/new/b", "/src/new/c"}) Write(rel, rel);
    asks.Clear();
    const TOutcome o = Backup(workers);
    EXPECT_EQ(o.counters.CopiedFiles, 3);
    EXPECT_EQ(Read("/dst/new/b"), "/src/new/b");
    EXPECT_EQ(asks.missing, QStringList{});
    EXPECT_TRUE(asks.asked.contains(Path("/dst/new"))) << qPrintable(asks.asked.join(u' '));
  }
}

TEST_F(CopyPoolTest, TheSpeedLimitIsOneBudgetForAllWorkers) {
  MkDir("/dst");
  run->Task().MaxRate = 100;             // kB/s: 100 bytes take 1 ms
  run->Task().TaskBufferSize = 1 << 16;  // several reports per file, from several workers
  for (const int workers : {1, 3, 8}) {
    SCOPED_TRACE(testing::Message() << workers << " workers");
    ClearDest();
    MakeTree(1);
    ticks.slept = 0;
    const TOutcome o = Backup(workers);
    ASSERT_EQ(o.counters.CopiedFiles, 14);
    // The run's ticks move only while it holds a worker back: all bytes together
    // took at least as long as the rate allows.
    EXPECT_GE(ticks.slept, o.counters.CopiedBytes / 100 - 14);
  }
}

TEST(PlaceNextCopy, LongCopiesTakeAThreadEachAndShortOnesABatchEach) {
  using P = TNextCopyPlace;
  struct TCase {
    int workers;
    TPoolLoad load;  // items, longItems, shortRunning, longRunning
    bool isShort;
    bool oldestRunning;
    P place;
  };
  for (const TCase& c : {
           // One worker: one copy at a time, never one on the run's thread.
           TCase{1, {0, 0, 0, 0}, false, false, P::kPool},
           TCase{1, {1, 1, 0, 0}, false, false, P::kWait},
           TCase{1, {1, 0, 1, 0}, true, true, P::kWait},
           // Long copies: one thread each.
           TCase{8, {0, 0, 0, 0}, false, false, P::kPool},
           TCase{8, {7, 7, 0, 7}, false, true, P::kPool},
           TCase{8, {8, 8, 0, 8}, false, true, P::kWait},
           TCase{8, {8, 8, 0, 8}, true, true, P::kHere},
           TCase{8, {8, 8, 0, 8}, true, false, P::kWait},  // the oldest ends at once
           // Short copies: a thread for each batch begun, and one for the run, which
           // decides and ends them.
           TCase{8, {55, 0, 55, 0}, true, true, P::kPool},
           TCase{8, {56, 0, 56, 0}, true, true, P::kHere},
           TCase{8, {48, 0, 48, 0}, false, true, P::kPool},
           TCase{8, {49, 0, 49, 0}, false, true, P::kWait},
           TCase{2, {7, 0, 7, 0}, true, true, P::kPool},
           TCase{2, {8, 0, 8, 0}, true, true, P::kHere},
           TCase{2, {2, 1, 1, 1}, true, true, P::kHere},
           TCase{2, {1, 1, 0, 1}, false, true, P::kPool},  // long ones: a thread each
           // Finished copies waiting for their end in order are kept up to a bound,
           // long ones (with their large buffers) to a lower one.
           TCase{8, {127, 0, 0, 0}, true, false, P::kPool},
           TCase{8, {128, 0, 0, 0}, true, true, P::kWait},
           TCase{8, {16, 16, 0, 0}, false, false, P::kWait},
           TCase{8, {16, 16, 0, 0}, true, false, P::kPool},
       }) {
    SCOPED_TRACE(testing::Message()
                 << c.workers << " workers, " << c.load.items << " items, " << c.load.longItems
                 << " long, " << c.load.shortRunning << " short running, " << c.load.longRunning
                 << " long running, next short " << c.isShort);
    EXPECT_EQ(PlaceNextCopy(c.load, c.isShort, c.oldestRunning, c.workers), c.place);
  }
}

TEST(CopyWorkerCount, TheSettingIsBoundedAndZeroMeansTheCores) {
  EXPECT_EQ(CopyWorkerCount(1), 1);
  EXPECT_EQ(CopyWorkerCount(3), 3);
  EXPECT_EQ(CopyWorkerCount(8), 8);
  EXPECT_EQ(CopyWorkerCount(9), 8);
  EXPECT_EQ(CopyWorkerCount(-1), CopyWorkerCount(0));
  EXPECT_GE(CopyWorkerCount(0), 1);
  EXPECT_LE(CopyWorkerCount(0), 8);
  // A run held to fewer cores than the machine has (taskset, a container) counts those.
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  cpu_set_t one;
  CPU_ZERO(&one);
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    if (CPU_ISSET(cpu, &all)) {
      CPU_SET(cpu, &one);
      break;
    }
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  const int held = CopyWorkerCount(0);
  sched_setaffinity(0, sizeof all, &all);
  EXPECT_EQ(held, 1);
}

TEST(CopyBufferSize, FitsTheListedSizeWithinTheTasksBuffer) {
  constexpr int kTask = 4 << 20;
  struct TCase {
    std::int64_t listed;
    int task;
    std::uint32_t buffer;
  };
  for (const TCase& c : {
           TCase{0, kTask, 0x10000},  // at least 64 KiB
           TCase{4096, kTask, 0x10000},
           TCase{0x10000, kTask, 0x10001},  // one byte more finds the end
           TCase{1000000, kTask, 1000001},
           TCase{kTask, kTask, kTask},  // the task's buffer is the most
           TCase{std::int64_t{1} << 40, kTask, kTask},
           TCase{1000000, 0, 0x10000},  // a task buffer below 64 KiB
           TCase{-1, kTask, kTask},     // size not known
       })
    EXPECT_EQ(CopyBufferSize(c.listed, c.task), c.buffer) << c.listed << " " << c.task;
}

}  // namespace
