#include "engine/copy_thread.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/copy_stream_thread.h"
#include "engine/copy_times.h"
#include "engine/file_stream.h"
#include "foundation/file_info.h"
#include "platform/created_file_mode.h"
#include "platform/file_attributes.h"
#include "platform/testing/fault_file_system.h"
#include "platform/testing/file_system_wrapper.h"
#include "platform/testing/qt_printers.h"
#include "platform/win_error.h"

namespace {

constexpr std::uint32_t kBuf = 4096;
constexpr int kForever = 60000;

QByteArray Data(qsizetype size) {
  QByteArray data(size, Qt::Uninitialized);
  for (char& c : data) c = char(QRandomGenerator::global()->generate());
  return data;
}

void WriteFile(const QString& path, const QByteArray& data) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(f.write(data), data.size());
}

QByteArray ReadFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Runs a worker to its end the way an owner does.
void RunToEnd(TCopyThread& w) {
  w.Start();
  ASSERT_TRUE(w.WaitFor(kForever));
}

TCopyOptions Options(std::initializer_list<TCopyOption> extra) {
  TCopyOptions o{TCopyOption::coTimeStamp, TCopyOption::coAttributes, TCopyOption::coCheckTime};
  for (TCopyOption x : extra)
    o = TCopyOptions::FromWord(o.ToWordForTests() | TCopyOptions{x}.ToWordForTests());
  return o;
}

class CopyThread : public testing::Test {
 protected:
  QString Path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }
  // No file but the ones named is left in the folder (no temporary files).
  QStringList Files() const { return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden); }
  QTemporaryDir m_dir;
};

TEST_F(CopyThread, CopiesVerifiesAndComparesAroundTheBufferSize) {
  for (qsizetype size : {0, 1, 4095, 4096, 4097, 3 * 4096 + 5}) {
    SCOPED_TRACE(size);
    const QByteArray data = Data(size);
    WriteFile(Path("src"), data);
    const TFileTime old = CurrentFileTime() - 10'000'000ull * 86400 * 3;
    ASSERT_EQ(SetFileWriteTime(RealFileSystem(), Path("src"), old, false), 0u);

    QList<qint64> counts;
    TWinCopyThread copy(Path("src"), Path("dst"), nullptr,
                        Options({TCopyOption::coVerify, TCopyOption::coOverwrite}), kBuf);
    copy.SetOnProgress([&](TFileAction, qint64 count, bool) {
      EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
      counts.append(count);
    });
    RunToEnd(copy);
    EXPECT_EQ(copy.ErrorCode(), 0u) << copy.SysErrorMsg().toStdString();
    EXPECT_TRUE(ReadFile(Path("dst")) == data);
    TFileTime copied = 0;
    ASSERT_TRUE(GetFileWriteTime(Path("dst"), copied));
    EXPECT_EQ(copied, old);
    // Each step opens with minus its size: the copy, then the verification.
    ASSERT_FALSE(counts.isEmpty());
    EXPECT_EQ(counts.first(), -size);
    if (size > 0) {
      EXPECT_EQ(counts.count(-size), 2);
    }
    EXPECT_EQ(Files(), (QStringList{"dst", "src"}));

    TCompareThread compare(Path("dst"), Path("src"), nullptr, false, false, kBuf);
    RunToEnd(compare);
    EXPECT_EQ(compare.ErrorCode(), 0u);
  }
}

// A small copy runs on the owner's thread only where nothing could stall it; anything
// else goes to the worker's thread. Either way the result is the same file.
TEST_F(CopyThread, OnlyASmallCopyOnADiskThatCannotStallRunsHere) {
  ASSERT_EQ(::mkfifo(Path("fifo").toLocal8Bit().constData(), 0600), 0);
  static TFaultFileSystem stalling;  // outlives a worker left hanging in it
  const struct {
    const char* name;
    qsizetype size;
    std::uint32_t buffer;
    bool stall;
    bool here;
  } cases[] = {
      {"empty", 0, kBuf, false, true},
      {"one buffer", kBuf, kBuf, false, true},
      {"one byte more", kBuf + 1, kBuf, false, false},
      {"above the limit", TCopyThread::kInPlaceCopyLimit + 1, 0x100000, false, false},
      {"at the limit", TCopyThread::kInPlaceCopyLimit, 0x100000, false, true},
      {"stalling disk", 10, kBuf, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QByteArray data = Data(c.size);
    WriteFile(Path("src"), data);
    QFile::remove(Path("dst"));
    if (c.stall) stalling.Stall(Path("src"));
    TWinCopyThread copy(Path("src"), Path("dst"), nullptr, Options({TCopyOption::coVerify}),
                        c.buffer, QThread::NormalPriority, &stalling);
    EXPECT_EQ(copy.StartOrRunHere(c.size), c.here);
    if (c.stall) {
      EXPECT_FALSE(copy.WaitFor(20));  // it hangs on its own thread, not on this one
      stalling.EndStall();
    }
    ASSERT_TRUE(copy.WaitFor(kForever));
    EXPECT_EQ(copy.ErrorCode(), 0u) << copy.SysErrorMsg().toStdString();
    EXPECT_TRUE(ReadFile(Path("dst")) == data);
  }
  // A pipe may wait for a writer without end: never here, whatever its size.
  TWinCopyThread fifo(Path("fifo"), Path("dst2"), nullptr, Options({}), kBuf);
  EXPECT_FALSE(fifo.StartOrRunHere(0));
  std::thread writer([path = Path("fifo").toLocal8Bit()] {
    const int fd = ::open(path.constData(), O_WRONLY | O_CLOEXEC);
    if (fd >= 0) ::close(fd);
  });
  ASSERT_TRUE(fifo.WaitFor(kForever));
  writer.join();
  EXPECT_EQ(fifo.ErrorCode(), 0x1000u | kCopyOpenFailed);
}

// A destination that appears after its owner found it missing is refused as the look
// before the copy refuses it: same result, and the file there stays as it was.
TEST_F(CopyThread, ADestinationFoundMissingIsStillNeverReplaced) {
  WriteFile(Path("src"), Data(100));
  for (bool knownMissing : {false, true}) {
    SCOPED_TRACE(knownMissing);
    WriteFile(Path("dst"), "old");
    TWinCopyThread copy(Path("src"), Path("dst"), nullptr, Options({}), kBuf);
    copy.SetDestKnownMissing(knownMissing);
    RunToEnd(copy);
    EXPECT_EQ(copy.ErrorCode(), 0x1000u | kCopyCreateFailed);
    EXPECT_EQ(ReadFile(Path("dst")), "old");
    EXPECT_EQ(Files(), (QStringList{"dst", "src"}));
  }
}

// A worker that writes beside an old copy gives its file the times it is to have and
// renames it over the old copy only when the job succeeded, after its verification;
// when it does not, the old copy stays as it was.
TEST_F(CopyThread, AWorkerReplacesTheOldCopyOnlyAfterASuccessfulJob) {
  const QByteArray data = Data(3 * kBuf + 7);
  TFileTimestamps times;
  times.Valid = true;
  times.LastWriteTime = times.LastAccessTime = UnixTimeToFileTime(1700000000);
  enum class TTurn { kNone, kTimesRefused, kRenameRefused, kSourceGone, kCancelled };
  const struct {
    const char* name;
    TTurn turn;
    bool verify;
    std::uint32_t code;
    bool replaced;
    QByteArray copy;  // what the old copy's name holds afterwards
    QStringList files;
  } cases[] = {
      {"copied", TTurn::kNone, false, 0, true, data, {"dst", "src"}},
      {"copied and verified", TTurn::kNone, true, 0, true, data, {"dst", "src"}},
      {"times refused", TTurn::kTimesRefused, false, 0, false, "old", {"dst", "dst.tmp", "src"}},
      {"rename refused", TTurn::kRenameRefused, false, 0, false, "old", {"dst", "dst.tmp", "src"}},
      {"source gone", TTurn::kSourceGone, false, 0x1000u | kCopyNotFound, false, "old", {"dst"}},
      // The owner removes what a failed job left at the temporary name.
      {"cancelled",
       TTurn::kCancelled,
       true,
       0x1000u | kCopyTerminated,
       false,
       "old",
       {"dst", "dst.tmp", "src"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(Path("src"), data);
    WriteFile(Path("dst"), "old");
    QFile::remove(Path("dst.tmp"));
    TFaultFileSystem disk;
    if (c.turn == TTurn::kTimesRefused) disk.FailTimes(kErrorAccessDenied);
    if (c.turn == TTurn::kRenameRefused) disk.FailRenames(kErrorAccessDenied);
    if (c.turn == TTurn::kSourceGone) QFile::remove(Path("src"));
    // As a backup run makes it: no times of its own, only those it is given to replace.
    TWinCopyThread copy(Path("src"), Path("dst.tmp"), nullptr,
                        c.verify ? TCopyOptions{TCopyOption::coVerify} : TCopyOptions{}, kBuf,
                        QThread::NormalPriority, &disk);
    copy.SetDestKnownMissing(true);
    copy.SetReplaceTarget(Path("dst"));
    copy.SetOwnerTimes(times, true, false);
    // Cancelled while it reads its copy back: every byte was written by then. Run here,
    // the report comes at once.
    copy.SetOnProgress([&](TFileAction action, qint64, bool) {
      if (c.turn == TTurn::kCancelled && action == TFileAction::acVerify) copy.CancelThread();
    });
    ASSERT_TRUE(copy.RunHere());
    EXPECT_EQ(copy.ErrorCode(), c.code) << copy.SysErrorMsg().toStdString();
    EXPECT_EQ(copy.Replaced(), c.replaced);
    EXPECT_TRUE(ReadFile(Path("dst")) == c.copy);
    EXPECT_EQ(Files(), c.files);
    if (c.replaced) {
      EXPECT_EQ(QFileInfo(Path("dst")).lastModified().toSecsSinceEpoch(), 1700000000);
    }
  }
}

// A worker given its folders open reads and names through them: folders renamed after
// they were opened still get the copy, made of the file listed in them; a destination
// folder removed meanwhile takes no copy and the job fails; folders that are not its
// files' are not used; and a test disk's faults hold as for a worker without them.
TEST_F(CopyThread, AWorkerGivenItsFoldersOpenReadsAndNamesThroughThem) {
  const QByteArray data = Data(1000);
  enum class TTurn { kRenamed, kDestRemoved, kOtherFolders, kNamingRefused };
  const struct {
    const char* name;
    TTurn turn;
    std::uint32_t code;
    const char* copyAt;  // where the copy is found afterwards (nullptr: nowhere)
  } cases[] = {
      {"both folders renamed", TTurn::kRenamed, 0, "out2/f"},
      {"destination folder removed", TTurn::kDestRemoved, 0x1000u | kCopyCreateFailed, nullptr},
      {"folders of other files", TTurn::kOtherFolders, 0, "out/f"},
      {"naming refused", TTurn::kNamingRefused, 0x1000u | kCopyRenameFailed, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* folder : {"in", "in2", "out", "out2", "other"})
      QDir(Path(folder)).removeRecursively();
    for (const char* folder : {"in", "out", "other"}) ASSERT_TRUE(QDir(m_dir.path()).mkdir(folder));
    WriteFile(Path("in/f"), data);
    const bool other = c.turn == TTurn::kOtherFolders;
    auto source = RealFileSystem().OpenFolder(Path(other ? "other" : "in"));
    auto dest = RealFileSystem().OpenFolder(Path(other ? "other" : "out"));
    ASSERT_TRUE(source && dest);
    if (c.turn == TTurn::kRenamed) {
      ASSERT_TRUE(QDir(m_dir.path()).rename("in", "in2"));
      ASSERT_TRUE(QDir(m_dir.path()).rename("out", "out2"));
    }
    if (c.turn == TTurn::kDestRemoved) {
      ASSERT_TRUE(QDir(m_dir.path()).rmdir("out"));
    }
    // A test disk takes the calls by path, so its faults hold.
    TFaultFileSystem faults;
    faults.FailNaming(kErrorAccessDenied);
    TWinCopyThread copy(Path("in/f"), Path("out/f"), nullptr, Options({}), kBuf,
                        QThread::NormalPriority,
                        c.turn == TTurn::kNamingRefused ? &faults : nullptr);
    copy.SetFolders(source, dest);
    copy.SetDestCannotStall(true);  // as for the run's short copies: times on the open copy
    ASSERT_TRUE(copy.RunHere());
    EXPECT_EQ(copy.ErrorCode(), c.code) << copy.SysErrorMsg().toStdString();
    for (const char* place : {"out/f", "out2/f", "other/f"}) {
      EXPECT_EQ(QFile::exists(Path(place)), c.copyAt && qstrcmp(place, c.copyAt) == 0) << place;
    }
    if (c.copyAt) {
      EXPECT_TRUE(ReadFile(Path(c.copyAt)) == data);
    }
  }
}

// A copy that replaces an older one whose folder was swapped for a link to an outside
// folder after it was opened: the old copy in the folder held is replaced, the outside
// file of the same name is left as it was, and nothing else lands outside, also where
// the file system has no unnamed files and the copy is made beside the old one.
TEST_F(CopyThread, AReplacedCopyNeverLandsBehindAFolderSwappedForALink) {
  const QByteArray data = Data(1000);
  for (const bool unnamed : {true, false}) {
    SCOPED_TRACE(unnamed ? "unnamed file" : "file beside");
    for (const char* folder : {"in", "out", "out-aside", "outside"})
      QDir(Path(folder)).removeRecursively();
    QFile::remove(Path("out"));
    for (const char* folder : {"in", "out", "outside"})
      ASSERT_TRUE(QDir(m_dir.path()).mkdir(folder));
    WriteFile(Path("in/f"), data);
    WriteFile(Path("out/f"), "old copy");
    WriteFile(Path("outside/f"), "outside");
    auto source = RealFileSystem().OpenFolder(Path("in"));
    auto dest = RealFileSystem().OpenFolder(Path("out"));
    ASSERT_TRUE(source && dest);
    ASSERT_TRUE(QDir(m_dir.path()).rename("out", "out-aside"));
    ASSERT_TRUE(QFile::link(Path("outside"), Path("out")));
    TFaultFileSystem disk;
    disk.RefuseUnnamed(!unnamed);
    TWinCopyThread copy(Path("in/f"), Path("out/f"), nullptr, Options({TCopyOption::coOverwrite}),
                        kBuf, QThread::NormalPriority, &disk);
    copy.SetFolders(source, dest);
    ASSERT_TRUE(copy.RunHere());
    EXPECT_EQ(copy.ErrorCode(), 0u) << copy.SysErrorMsg().toStdString();
    EXPECT_EQ(QDir(Path("outside")).entryList(QDir::Files | QDir::Hidden), QStringList{"f"});
    EXPECT_EQ(ReadFile(Path("outside/f")), "outside");
    EXPECT_TRUE(ReadFile(Path("out-aside/f")) == data);
    EXPECT_EQ(QDir(Path("out-aside")).entryList(QDir::Files | QDir::Hidden), QStringList{"f"});
  }
}

// Every form gives the same file whether it was made here or on the worker's thread.
TEST_F(CopyThread, ACopyMadeHereEqualsOneMadeOnTheWorkersThread) {
  const QByteArray data = Data(3000);
  WriteFile(Path("src"), data);
  for (auto options :
       {Options({TCopyOption::coOverwrite, TCopyOption::coVerify}),
        Options({TCopyOption::coOverwrite, TCopyOption::coCompress}),
        Options({TCopyOption::coOverwrite, TCopyOption::coZipCompress, TCopyOption::coCompress})}) {
    SCOPED_TRACE(options.ToWordForTests());
    QList<qint64> counts[2];
    for (int here = 0; here < 2; ++here) {
      TWinCopyThread copy(Path("src"), Path(here ? "here" : "there"), nullptr, options, kBuf);
      copy.SetOnProgress([&](TFileAction, qint64 n, bool) { counts[here].append(n); });
      if (here) {
        ASSERT_TRUE(copy.StartOrRunHere(data.size()));
      } else {
        RunToEnd(copy);
      }
      EXPECT_EQ(copy.ErrorCode(), 0u);
    }
    EXPECT_EQ(counts[0], counts[1]);
    EXPECT_TRUE(ReadFile(Path("here")) == ReadFile(Path("there")));
    TFileTime here = 0, there = 0;
    ASSERT_TRUE(GetFileWriteTime(Path("here"), here));
    ASSERT_TRUE(GetFileWriteTime(Path("there"), there));
    EXPECT_EQ(here, there);
  }
}

// A worker given job after job (Renew) does each as a new worker does it: nothing of
// one job (its code, message, sizes, CRC, ratio, times, replace target, cancel) reaches
// the next. Each job follows one that set what it leaves unset.
struct TReuseJob {
  const char* name;
  const char* source;  // "folder" is a folder, "gone" is missing
  const char* dest;
  std::initializer_list<TCopyOption> options;
  bool replaceOld;  // written beside the old copy "old", renamed over it
  bool ownerTimes;
  bool cancelled;
};

const TReuseJob kReuseJobs[] = {
    {"tiny, verified, over an old copy",
     "tiny",
     "tiny.new",
     {TCopyOption::coVerify},
     true,
     true,
     false},
    {"a folder, which fails to open", "folder", "folder", {}, false, false, false},
    {"large, deflated on the worker's thread",
     "large",
     "large.gz",
     {TCopyOption::coCompress},
     false,
     false,
     false},
    {"empty", "empty", "empty copy", {}, false, false, false},
    {"vanished after the listing", "gone", "gone", {}, false, false, false},
    {"cancelled", "tiny", "cancelled", {}, false, false, true},
    {"tiny under another name", "tiny", "other name", {}, false, false, false},
    {"large, plain, verified", "large", "large copy", {TCopyOption::coVerify}, false, true, false},
};

// What a job leaves: the worker's results and reports, and the copy on disk.
struct TReuseOutcome {
  std::uint32_t code = 0;
  std::uint32_t type = 0;
  QString message;
  int ratio = 0;
  bool replaced = false;
  mode_t placedMode = 0;
  std::optional<std::uint32_t> ownerTimes;
  QList<qint64> counts;
  QByteArray copy;
  TFileTime copyTime = 0;
  QStringList files;
};

class CopyThreadReuse : public CopyThread {
 protected:
  static constexpr TFileTime kOld = 130'000'000'000'000'000;
  // The sources as every pass finds them, and the old copy.
  void SetUp() override {
    m_tiny = Data(100);
    m_large = Data(3 * kBuf + 5);
  }
  void PrepareFolder() {
    for (const QString& name : QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden))
      ASSERT_TRUE(QFile::remove(Path(name.toUtf8().constData())));
    ASSERT_TRUE(QDir().mkpath(Path("folder")));
    WriteFile(Path("tiny"), m_tiny);
    WriteFile(Path("large"), m_large);
    WriteFile(Path("empty"), QByteArray());
    WriteFile(Path("old"), "the old copy");
    for (const char* name : {"tiny", "large", "empty"})
      ASSERT_EQ(SetFileWriteTime(RealFileSystem(), Path(name), kOld, false), 0u);
  }
  void Configure(TWinCopyThread& w, const TReuseJob& job, TReuseOutcome& out) {
    w.SetOnProgress([&out](TFileAction, qint64 count, bool) { out.counts.append(count); });
    if (job.replaceOld) w.SetReplaceTarget(Path("old"));
    if (job.ownerTimes) {
      TFileTimestamps times;
      times.Valid = true;
      times.LastWriteTime = times.LastAccessTime = times.CreationTime = kOld + 10'000'000;
      w.SetOwnerTimes(times, true, false);
    }
    if (job.cancelled) w.CancelThread();
  }
  TReuseOutcome Run(TWinCopyThread& w, const TReuseJob& job, TReuseOutcome out) {
    const qint64 size =
        QFileInfo(Path(job.source)).isFile() ? QFileInfo(Path(job.source)).size() : 0;
    if (!w.StartOrRunHere(size)) {
      EXPECT_TRUE(w.WaitFor(kForever));
    }
    out.code = w.ErrorCode();
    out.type = w.ErrorType();
    out.message = w.SysErrorMsg();
    out.ratio = w.Ratio();
    out.replaced = w.Replaced();
    out.placedMode = w.PlacedFileMode();
    out.ownerTimes = w.OwnerTimesResult();
    const QString copy = Path(job.replaceOld ? "old" : job.dest);
    out.copy = ReadFile(copy);
    GetFileWriteTime(copy, out.copyTime);
    out.files = Files();
    return out;
  }
  QByteArray m_tiny, m_large;
};

TEST_F(CopyThreadReuse, ARenewedWorkerDoesEachJobAsANewOneDoesIt) {
  std::vector<TReuseOutcome> fresh;
  PrepareFolder();
  for (const TReuseJob& job : kReuseJobs) {
    TWinCopyThread w(Path(job.source), Path(job.dest), nullptr, Options(job.options), kBuf);
    TReuseOutcome out;
    Configure(w, job, out);
    fresh.push_back(Run(w, job, std::move(out)));
  }
  // The copies are the sources' bytes.
  EXPECT_EQ(QProcess::execute("cmp", {Path("tiny"), Path("old")}), 0);
  EXPECT_EQ(QProcess::execute("cmp", {Path("tiny"), Path("other name")}), 0);
  EXPECT_EQ(QProcess::execute("cmp", {Path("empty"), Path("empty copy")}), 0);
  EXPECT_EQ(QProcess::execute("cmp", {Path("large"), Path("large copy")}), 0);

  PrepareFolder();
  std::unique_ptr<TWinCopyThread> w;
  for (std::size_t i = 0; i < std::size(kReuseJobs); ++i) {
    const TReuseJob& job = kReuseJobs[i];
    SCOPED_TRACE(job.name);
    if (!w)
      w = std::make_unique<TWinCopyThread>(Path(job.source), Path(job.dest), nullptr,
                                           Options(job.options), kBuf);
    else
      ASSERT_TRUE(w->Renew(Path(job.source), Path(job.dest), nullptr, Options(job.options), kBuf));
    TReuseOutcome out;
    Configure(*w, job, out);
    const TReuseOutcome renewed = Run(*w, job, std::move(out));
    EXPECT_EQ(renewed.code, fresh[i].code);
    EXPECT_EQ(renewed.type, fresh[i].type);
    EXPECT_EQ(renewed.message, fresh[i].message);
    EXPECT_EQ(renewed.ratio, fresh[i].ratio);
    EXPECT_EQ(renewed.replaced, fresh[i].replaced);
    EXPECT_EQ(renewed.placedMode, fresh[i].placedMode);
    EXPECT_EQ(renewed.ownerTimes, fresh[i].ownerTimes);
    EXPECT_EQ(renewed.counts, fresh[i].counts);
    EXPECT_TRUE(renewed.copy == fresh[i].copy);
    EXPECT_EQ(renewed.copyTime, fresh[i].copyTime);
    EXPECT_EQ(renewed.files, fresh[i].files);
  }
  // What a new worker gives for them, so that the comparison above compares something.
  EXPECT_EQ(fresh[0].code, 0u);
  EXPECT_TRUE(fresh[0].replaced);
  EXPECT_EQ(fresh[1].code, 0x1000u | kCopyOpenFailed);
  EXPECT_FALSE(fresh[1].message.isEmpty());
  EXPECT_EQ(fresh[2].code, 0u);
  EXPECT_GT(fresh[2].ratio, 0);
  EXPECT_EQ(fresh[3].ratio, -1);
  EXPECT_EQ(fresh[4].code, 0x1000u | kCopyNotFound);
  EXPECT_EQ(fresh[5].code, 0x1000u | kCopyTerminated);
  EXPECT_EQ(fresh[6].code, 0u);
  EXPECT_EQ(fresh[6].copyTime, kOld);
  EXPECT_TRUE(fresh[6].message.isEmpty());
}

// Only a worker whose job is done, on the disk it was made for, takes another.
TEST_F(CopyThreadReuse, AWorkerStillAtWorkOrOnAnotherDiskIsNotRenewed) {
  PrepareFolder();
  TWinCopyThread w(Path("large"), Path("copy"), nullptr, Options({}), kBuf);
  w.SetPaused(true);
  w.Start();
  EXPECT_FALSE(w.Renew(Path("tiny"), Path("tiny copy"), nullptr, Options({}), kBuf));
  w.SetPaused(false);
  ASSERT_TRUE(w.WaitFor(kForever));
  EXPECT_EQ(w.ErrorCode(), 0u);
  EXPECT_TRUE(ReadFile(Path("copy")) == m_large);

  TFaultFileSystem other;
  EXPECT_FALSE(w.Renew(Path("tiny"), Path("tiny copy"), nullptr, Options({}), kBuf,
                       QThread::NormalPriority, &other));
  ASSERT_TRUE(w.Renew(Path("tiny"), Path("tiny copy"), nullptr, Options({}), kBuf));
  ASSERT_TRUE(w.StartOrRunHere(m_tiny.size()));
  EXPECT_EQ(w.ErrorCode(), 0u);
  EXPECT_TRUE(ReadFile(Path("tiny copy")) == m_tiny);
}

// A worker kept for reuse after a job that ended on its thread hands nothing of that
// job on: the owner may have freed what its callback reports to.
TEST_F(CopyThreadReuse, AWorkerKeptForReuseHandsNoReportOfItsLastJobOn) {
  PrepareFolder();
  TWinCopyThread w(Path("large"), Path("copy"), nullptr, Options({}), kBuf);
  int reports = 0;
  w.SetOnProgress([&reports](TFileAction, qint64, bool) { ++reports; });
  // Its reports wait for the owner's event loop, which does not run before the end.
  w.SetThrottled(false);
  w.Start();
  while (!w.Done()) std::this_thread::yield();
  ASSERT_TRUE(w.KeepForReuse());
  QCoreApplication::processEvents();
  EXPECT_EQ(reports, 0);
  EXPECT_TRUE(ReadFile(Path("copy")) == m_large);
}

// A copy that fails at any step, in every single-file form, leaves nothing under the
// final name but the previous copy, unchanged, and nothing beside it.
struct TForm {
  const char* name;
  std::initializer_list<TCopyOption> options;
  bool encrypted;
};

const TForm kForms[] = {
    {"plain", {}, false},
    {".gz", {TCopyOption::coCompress}, false},
    {".gze", {TCopyOption::coCompress}, true},
    {".enc", {}, true},
    {"stored zip", {TCopyOption::coZipCompress}, false},
    {"deflated zip", {TCopyOption::coZipCompress, TCopyOption::coCompress}, false},
    {"encrypted zip", {TCopyOption::coZipCompress}, true},
};

enum class TFault {
  kNone,
  kDiskFullAtOnce,
  kDiskFullMidway,
  kNamingFails,
  kSourceGone,
  kSourceCut
};

struct TFaultCase {
  const char* name;
  TFault fault;
};

const TFaultCase kFaults[] = {
    {"no fault", TFault::kNone},  // the wrapper itself spoils nothing
    {"disk full at once", TFault::kDiskFullAtOnce},
    {"disk full midway", TFault::kDiskFullMidway},
    {"naming fails", TFault::kNamingFails},
    {"source gone", TFault::kSourceGone},
    {"source cut midway", TFault::kSourceCut},
};

void Inject(TFaultFileSystem& disk, TFault fault, const QString& source, qint64 size) {
  switch (fault) {
    case TFault::kNone:
      break;
    case TFault::kDiskFullAtOnce:
      disk.FillDiskAfter(0);
      break;
    case TFault::kDiskFullMidway:
      disk.FillDiskAfter(size / 2);
      break;
    case TFault::kNamingFails:
      disk.FailNaming(kErrorAccessDenied);
      break;
    case TFault::kSourceGone:
      disk.Vanish(source);
      break;
    case TFault::kSourceCut:
      disk.Vanish(source, size / 2);
      break;
  }
}

// One run of a copy through a failing disk. Unnamed files, or named ones beside the
// destination where there are none; over a previous copy or to a new name.
struct TFaultRun {
  const TForm& form;
  const TFaultCase& fault;
  bool unnamed;
  bool hadCopy;
};

void CheckFaultRun(const TFaultRun& run, const QString& source, const QString& dest, qint64 size,
                   const std::function<QStringList()>& files) {
  const QByteArray previous("the previous copy");
  QFile::remove(dest);
  if (run.hadCopy) WriteFile(dest, previous);
  TFaultFileSystem disk;
  disk.RefuseUnnamed(!run.unnamed);
  Inject(disk, run.fault.fault, source, size);
  const auto encryption =
      run.form.encrypted ? std::make_unique<TEncryption>("pw", 3, kBuf) : nullptr;
  TCopyOptions options{TCopyOption::coOverwrite, TCopyOption::coTimeStamp,
                       TCopyOption::coAttributes};
  for (const TCopyOption o : run.form.options)
    options = TCopyOptions::FromWord(options.ToWordForTests() | TCopyOptions{o}.ToWordForTests());
  TWinCopyThread copy(source, dest, encryption.get(), options, kBuf, QThread::NormalPriority,
                      &disk);
  RunToEnd(copy);
  if (run.fault.fault == TFault::kNone) {
    EXPECT_EQ(copy.ErrorCode(), 0u) << copy.SysErrorMsg().toStdString();
    EXPECT_NE(ReadFile(dest), previous);
    EXPECT_EQ(files(), (QStringList{"dst", "src"}));
    return;
  }
  EXPECT_NE(copy.ErrorCode(), 0u);
  // A plain copy tells a full disk as such, also when the kernel's copy ran short.
  const bool diskFull =
      run.fault.fault == TFault::kDiskFullAtOnce || run.fault.fault == TFault::kDiskFullMidway;
  if (diskFull && run.form.options.size() == 0 && !run.form.encrypted) {
    EXPECT_EQ(copy.ErrorCode(), 0x1000u | 263);
  }
  EXPECT_EQ(ReadFile(dest), run.hadCopy ? previous : QByteArray("<missing>"));
  EXPECT_EQ(files(), run.hadCopy ? QStringList({"dst", "src"}) : QStringList({"src"}));
}

TEST_F(CopyThread, AFailedStepLeavesThePreviousCopyAndNothingElse) {
  // Below the buffer (read whole) and across several buffers (streamed).
  for (const qsizetype size : {qsizetype(100), qsizetype(3 * kBuf + 7)}) {
    WriteFile(Path("src"), Data(size));
    for (const TForm& form : kForms) {
      for (const TFaultCase& fault : kFaults) {
        for (const TFaultRun run :
             {TFaultRun{form, fault, true, false}, TFaultRun{form, fault, true, true},
              TFaultRun{form, fault, false, false}, TFaultRun{form, fault, false, true}}) {
          SCOPED_TRACE(testing::Message() << size << " " << form.name << ", " << fault.name
                                          << (run.unnamed ? ", unnamed" : ", named")
                                          << (run.hadCopy ? ", over a copy" : ", new"));
          CheckFaultRun(run, Path("src"), Path("dst"), size, [this] { return Files(); });
        }
      }
    }
  }
}

TEST_F(CopyThread, FailuresGiveTheirCodes) {
  WriteFile(Path("src"), Data(10000));
  WriteFile(Path("dst"), "keep me");

  TCopyThread missing(Path("nothing"), Path("out"), kBuf);
  RunToEnd(missing);
  EXPECT_EQ(missing.ErrorCode(), 0x1000u | 270);
  EXPECT_EQ(missing.ErrorType(), 0x1000u);

  TCopyThread noOverwrite(Path("src"), Path("dst"), kBuf);
  RunToEnd(noOverwrite);
  EXPECT_EQ(noOverwrite.ErrorCode(), 0x1000u | 257);
  EXPECT_FALSE(noOverwrite.SysErrorMsg().isEmpty());
  EXPECT_EQ(ReadFile(Path("dst")), "keep me");

  TCopyThread noName(Path("src"), QString(), kBuf);
  RunToEnd(noName);
  EXPECT_EQ(noName.ErrorCode(), 0x1000u | 257);
  EXPECT_EQ(Files(), (QStringList{"dst", "src"}));

  // A source that became a folder after the scan opens, but is no file to copy.
  ASSERT_TRUE(QDir().mkpath(Path("folder")));
  TCopyThread folder(Path("folder"), Path("dst"), kBuf);
  folder.SetOverwrite(true);
  RunToEnd(folder);
  EXPECT_EQ(folder.ErrorCode(), 0x1000u | 258);
  EXPECT_EQ(ReadFile(Path("dst")), "keep me");
}

TEST_F(CopyThread, CompareFindsSizeAndContentDifferences) {
  const QByteArray data = Data(9000);
  WriteFile(Path("ref"), data);
  QByteArray changed = data;
  changed[8999] = char(changed[8999] ^ 0x40);
  struct {
    QByteArray copy;
    std::uint32_t code;
  } cases[] = {{data.left(8999), 277}, {changed, 286}, {data, 0}};
  for (const auto& c : cases) {
    WriteFile(Path("copy"), c.copy);
    TCompareThread compare(Path("copy"), Path("ref"), nullptr, false, false, kBuf);
    RunToEnd(compare);
    EXPECT_EQ(compare.ErrorCode(), c.code);  // operation nibble 0 for plain copies
  }
  TCompareThread noCopy(Path("gone"), Path("ref"), nullptr, false, false, kBuf);
  RunToEnd(noCopy);
  EXPECT_EQ(noCopy.ErrorCode(), 782u);
  TCompareThread noRef(Path("copy"), Path("gone"), nullptr, false, false, kBuf);
  RunToEnd(noRef);
  EXPECT_EQ(noRef.ErrorCode(), 270u);
}

TEST_F(CopyThread, PauseHoldsTheWorkerAndCancelStopsIt) {
  WriteFile(Path("src"), Data(5 * kBuf));

  TCopyThread paused(Path("src"), Path("dst"), kBuf);
  paused.SetPaused(true);
  paused.Start();
  EXPECT_FALSE(paused.WaitFor(50));  // it cannot end while paused, however long we wait
  EXPECT_FALSE(paused.Done());
  paused.SetPaused(false);
  ASSERT_TRUE(paused.WaitFor(kForever));
  EXPECT_EQ(paused.ErrorCode(), 0u);

  // Cancelled at the last buffer: all data were written, yet the result is 128 and
  // no destination is left.
  for (int cancelAt : {1, 5}) {
    QFile::remove(Path("dst"));
    TCopyThread cancelled(Path("src"), Path("dst"), kBuf);
    int reports = 0;
    cancelled.SetOnProgress([&](TFileAction, qint64 count, bool) {
      if (count >= 0 && ++reports == cancelAt) cancelled.CancelThread();
    });
    RunToEnd(cancelled);
    EXPECT_EQ(cancelled.ErrorCode(), 0x1000u | 128);
    EXPECT_EQ(Files(), QStringList{"src"});
  }
}

TEST_F(CopyThread, ADestinationThatAppearsDuringTheCopyIsReplacedOnlyWithOverwrite) {
  const QByteArray data = Data(5 * kBuf);
  WriteFile(Path("src"), data);
  struct {
    bool overwrite;
    std::uint32_t code;
    QByteArray left;
  } cases[] = {{false, 0x1000u | 291, "appeared"}, {true, 0, data}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.overwrite);
    QFile::remove(Path("dst"));
    TWinCopyThread copy(Path("src"), Path("dst"), nullptr,
                        c.overwrite ? Options({TCopyOption::coOverwrite}) : Options({}), kBuf);
    // The first report comes once the new file exists and before it gets its name.
    bool made = false;
    copy.SetOnProgress([&](TFileAction, qint64 count, bool) {
      if (count > 0 && !made) {
        made = true;
        WriteFile(Path("dst"), "appeared");
        ASSERT_EQ(FileSetAttr(RealFileSystem(), Path("dst"), kFileAttributeReadOnly, true), 0u);
      }
    });
    RunToEnd(copy);
    EXPECT_EQ(copy.ErrorCode(), c.code) << copy.SysErrorMsg().toStdString();
    EXPECT_TRUE(ReadFile(Path("dst")) == c.left);
    EXPECT_EQ(Files(), (QStringList{"dst", "src"}));
  }
}

// The archive bit travels with the copy: a cleared one is cleared on the copy, a set
// one is set there even when the store holds an old record that matches the copy.
TEST_F(CopyThread, CopiesTheArchiveBitThroughAFolderLink) {
  const auto store = ArchiveStore();
  SetArchiveStoreFile(Path("archive.db"));
  ASSERT_TRUE(QDir().mkpath(Path("real")));
  ASSERT_TRUE(QFile::link(Path("real"), Path("link")));
  const QByteArray data = Data(3000);
  WriteFile(Path("src"), data);
  const TFileTime old = CurrentFileTime() - 10'000'000ull * 86400;
  ASSERT_EQ(SetFileWriteTime(RealFileSystem(), Path("src"), old, false), 0u);

  struct {
    bool sourceSet;
    bool staleRecord;  // a cleared record of the destination's name matches the copy
    bool reset;        // the copy is to have its archive bit cleared
    bool copySet;
  } cases[] = {{false, false, false, false},
               {true, true, false, true},
               {true, false, true, false},
               {true, false, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sourceSet << c.staleRecord << c.reset);
    QFile::remove(Path("real/dst"));
    if (c.staleRecord) {
      WriteFile(Path("real/dst"), data);
      ASSERT_EQ(SetFileWriteTime(RealFileSystem(), Path("real/dst"), old, false), 0u);
      ASSERT_EQ(FileSetAttr(RealFileSystem(), Path("real/dst"), 0, true), 0u);
      ASSERT_TRUE(QFile::remove(Path("real/dst")));
    }
    ASSERT_EQ(
        FileSetAttr(RealFileSystem(), Path("src"), c.sourceSet ? kFileAttributeArchive : 0, true),
        0u);
    TWinCopyThread copy(Path("src"), Path("link/dst"), nullptr,
                        c.reset ? Options({TCopyOption::coResetArchive}) : Options({}), kBuf);
    RunToEnd(copy);
    EXPECT_EQ(copy.ErrorCode(), 0u) << copy.SysErrorMsg().toStdString();
    EXPECT_EQ((FileGetAttr(RealFileSystem(), Path("real/dst"), false) & kFileAttributeArchive) != 0,
              c.copySet);
  }
  SetArchiveStoreFile(store->DatabaseFileForTests());
}

// File operations that fail or stall where a test wants them to.
class TFaultyOps final : public TFileSystemWrapper {
 public:
  std::function<std::uint32_t(const QString&)> onTimestamps;
  int attributeWrites = 0;

  std::uint32_t CopyAlternateStreams(const QString&, const QString&) override { return 0; }
  std::uint32_t CopyPermissions(const QString&, const QString&) override { return 0; }
  std::uint32_t SetTimes(const QString& path, const struct timespec times[2],
                         bool followLink) override {
    if (onTimestamps) return onTimestamps(path);
    return Inner().SetTimes(path, times, followLink);
  }
  // Times set on the open file before it has a name: the hook gets no name.
  std::uint32_t SetOpenFileTimes(int fd, const struct timespec times[2]) override {
    if (onTimestamps) return onTimestamps(QString());
    return Inner().SetOpenFileTimes(fd, times);
  }
  std::uint32_t SetAttributes(const QString& path, std::uint32_t attr, bool followLink) override {
    ++attributeWrites;
    return Inner().SetAttributes(path, attr, followLink);
  }
};

TEST_F(CopyThread, FinishingFailuresAreWarningsAndVerificationReadsTheDisk) {
  const QByteArray data = Data(20000);
  WriteFile(Path("src"), data);
  ASSERT_EQ(FileSetAttr(RealFileSystem(), Path("src"), kFileAttributeReadOnly, true), 0u);

  TFaultyOps ops;
  ops.onTimestamps = [](const QString&) { return std::uint32_t(kErrorAccessDenied); };
  // The same warning whether the times were to go on the open file or by name.
  for (const bool onOpenFile : {false, true}) {
    SCOPED_TRACE(onOpenFile);
    QFile::remove(Path("dst"));
    ops.attributeWrites = 0;
    TWinCopyThread copy(Path("src"), Path("dst"), nullptr, Options({}), kBuf,
                        QThread::NormalPriority, &ops);
    copy.SetDestCannotStall(onOpenFile);
    RunToEnd(copy);
    EXPECT_EQ(copy.ErrorCode(), 0x1000u | 0x20F);
    EXPECT_FALSE(copy.SysErrorMsg().isEmpty());
    EXPECT_TRUE(ReadFile(Path("dst")) == data);  // the copy stays
    EXPECT_EQ(ops.attributeWrites, 0);           // and the later steps are skipped
  }

  // The file changes on disk after it was written: the verification sees it. The first
  // byte is flipped, not overwritten with a fixed one the random data may already hold.
  ops.onTimestamps = [&data](const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadWrite);
    f.write(QByteArray(1, char(data[0] ^ 1)));
    return 0u;
  };
  TWinCopyThread verified(Path("src"), Path("dst2"), nullptr, Options({TCopyOption::coVerify}),
                          kBuf, QThread::NormalPriority, &ops);
  RunToEnd(verified);
  EXPECT_EQ(verified.ErrorCode(), 0x1000u | 268);
}

TEST(CopyTimesWhen, OnTheOpenFileOnlyForItsOwnNewFileWhereTheCloseWritesNothing) {
  const struct {
    bool copyTimes, ownNewFile, destCannotStall;
    TCopyTimesWhen when;
  } cases[] = {
      {false, true, true, TCopyTimesWhen::kNotSet},
      {true, true, true, TCopyTimesWhen::kOnOpenFile},
      // A file system that may write at the close (in user space, on the network).
      {true, true, false, TCopyTimesWhen::kByNameAfterClose},
      // Another stream took the new file's place.
      {true, false, true, TCopyTimesWhen::kByNameAfterClose},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.copyTimes << c.ownNewFile << c.destCannotStall);
    EXPECT_EQ(CopyTimesWhen(c.copyTimes, c.ownNewFile, c.destCannotStall), c.when);
  }
}

// The real disk, telling the order of the steps that name the copy and give it times.
class TTimesOrderOps final : public TFileSystemWrapper {
 public:
  explicit TTimesOrderOps(bool mayStall) : m_mayStall(mayStall) {}
  QStringList steps;
  bool MayStall(const QString&) override { return m_mayStall; }
  std::uint32_t Link(int fd, const QString& path) override {
    steps << QStringLiteral("link");
    return Inner().Link(fd, path);
  }
  std::uint32_t SetTimes(const QString& path, const struct timespec times[2],
                         bool followLink) override {
    steps << QStringLiteral("times by name");
    return Inner().SetTimes(path, times, followLink);
  }
  std::uint32_t SetOpenFileTimes(int fd, const struct timespec times[2]) override {
    steps << QStringLiteral("times on the file");
    return Inner().SetOpenFileTimes(fd, times);
  }

 private:
  bool m_mayStall;
};

TEST_F(CopyThread, TheTimesGoOnTheOpenCopyOnlyWhereItsFolderCannotStall) {
  WriteFile(Path("src"), Data(300));
  // Written and read times with digits below the second down to the 100 ns the stored
  // times keep; the copy must carry them exactly either way.
  const struct timespec times[2] = {{1600000000, 987654300}, {1700000000, 123456700}};
  const QStringList onFile{"times on the file", "link"}, byName{"link", "times by name"};
  const struct {
    const char* name;
    bool here;  // started with StartOrRunHere, which asks the disk; else told
    bool cannotStall;
    bool timeStamps;
    QStringList steps;
  } cases[] = {
      {"made here, disk cannot stall", true, true, true, onFile},
      {"disk may stall", true, false, true, byName},
      {"worker told the folder cannot stall", false, true, true, onFile},
      {"worker not told", false, false, true, byName},
      {"times not copied", false, true, false, {"link"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(Path("dst"));
    // Again for each copy: reading the source moves its read time to now.
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(Path("src")).constData(), times, 0), 0);
    TTimesOrderOps ops(!c.cannotStall);
    TWinCopyThread copy(Path("src"), Path("dst"), nullptr,
                        c.timeStamps ? Options({TCopyOption::coCreationTime})
                                     : TCopyOptions{TCopyOption::coAttributes},
                        kBuf, QThread::NormalPriority, &ops);
    if (c.here) {
      copy.StartOrRunHere(300);
      ASSERT_TRUE(copy.WaitFor(kForever));
    } else {
      copy.SetDestCannotStall(c.cannotStall);
      RunToEnd(copy);
    }
    EXPECT_EQ(copy.ErrorCode(), 0u) << copy.SysErrorMsg().toStdString();
    EXPECT_EQ(ops.steps, c.steps);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(Path("dst")).constData(), &st), 0);
    if (!c.timeStamps) continue;
    EXPECT_EQ(st.st_mtim.tv_sec, times[1].tv_sec);
    EXPECT_EQ(st.st_mtim.tv_nsec, times[1].tv_nsec);
    EXPECT_EQ(st.st_atim.tv_sec, times[0].tv_sec);
    EXPECT_EQ(st.st_atim.tv_nsec, times[0].tv_nsec);
  }
}

// An owner that sets the copy's times itself (a backup run) has the worker set them on
// the open copy where that is safe, and is told so; elsewhere it sets them by name.
TEST_F(CopyThread, AnOwnersTimesGoOnTheOpenCopyOnlyWhereItsFolderCannotStall) {
  WriteFile(Path("src"), Data(300));
  TFileTimestamps times;
  times.Valid = true;
  times.LastWriteTime = UnixTimeToFileTime(1700000000) + 1234567;  // 100 ns units
  times.LastAccessTime = times.LastWriteTime;
  for (const bool mayStall : {false, true}) {
    SCOPED_TRACE(mayStall);
    QFile::remove(Path("dst"));
    TTimesOrderOps ops(mayStall);
    TWinCopyThread copy(Path("src"), Path("dst"), nullptr, TCopyOptions{TCopyOption::coAttributes},
                        kBuf, QThread::NormalPriority, &ops);
    copy.SetOwnerTimes(times, false, false);
    copy.StartOrRunHere(300);
    ASSERT_TRUE(copy.WaitFor(kForever));
    EXPECT_EQ(copy.ErrorCode(), 0u) << copy.SysErrorMsg().toStdString();
    const QStringList steps =
        mayStall ? QStringList{"link"} : QStringList{"times on the file", "link"};
    EXPECT_EQ(ops.steps, steps);
    EXPECT_EQ(copy.OwnerTimesResult(), mayStall ? std::nullopt : std::optional<std::uint32_t>(0));
    if (mayStall) continue;
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(Path("dst")).constData(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 1700000000);
    EXPECT_EQ(st.st_mtim.tv_nsec, 123456700);
  }
}

TEST_F(CopyThread, TheCopyTakesTheSourcesModeWhateverTheUmaskAndIsNotRewritten) {
  // The attributes of a new copy are known from the mode it was given: a copy whose
  // attributes already match is left alone, one that differs still gets them.
  struct {
    const char* name;
    mode_t mode;
    mode_t umask;
    TCopyOption extra;  // coNoCache: nothing further
    int attributeWrites;
  } const cases[] = {
      {"plain", 0644, 022, TCopyOption::coNoCache, 0},
      {"read-only", 0444, 022, TCopyOption::coNoCache, 0},
      {"owner only", 0600, 077, TCopyOption::coNoCache, 0},
      {"wider than the umask", 0666, 077, TCopyOption::coNoCache, 0},
      {"executable", 0755, 022, TCopyOption::coNoCache, 0},
      {".hidden", 0640, 022, TCopyOption::coNoCache, 0},
      {"no owner bits", 0044, 022, TCopyOption::coNoCache, 0},
      // Permissions copied after the mode was given: the disk is asked.
      {"read-only, permissions", 0444, 022, TCopyOption::coPermissions, 0},
      // The copy is to lose the archive bit it has without a record.
      {"read-only, archive reset", 0444, 022, TCopyOption::coResetArchive, 1},
  };
  const mode_t before = ::umask(022);
  // Each case once as a lone copy, once told the mode new files take in the folder,
  // as a run tells its copies: the same mode either way.
  for (const auto& c : cases) {
    for (const bool told : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (told ? ", told the created mode" : ""));
      const QString src = Path(c.name),
                    dst = src + (told ? QStringLiteral(".told") : QStringLiteral(".copy"));
      WriteFile(src, Data(100));
      ASSERT_EQ(::chmod(QFile::encodeName(src).constData(), c.mode), 0);
      ::umask(c.umask);
      TFaultyOps ops;
      TWinCopyThread copy(src, dst, nullptr, Options({c.extra}), kBuf, QThread::NormalPriority,
                          &ops);
      if (told) copy.SetCreatedMode(TCreatedModeAnswer().ModeIn(m_dir.path()));
      RunToEnd(copy);
      ::umask(022);
      EXPECT_EQ(copy.ErrorCode(), 0u) << copy.SysErrorMsg().toStdString();
      struct stat st {};
      ASSERT_EQ(::stat(QFile::encodeName(dst).constData(), &st), 0);
      EXPECT_EQ(st.st_mode & 07777, c.mode);
      EXPECT_EQ(ops.attributeWrites, c.attributeWrites);
      const std::uint32_t archive =
          c.extra == TCopyOption::coResetArchive ? kFileAttributeArchive : 0;
      EXPECT_EQ(FileGetAttr(RealFileSystem(), dst, false) | archive,
                FileGetAttr(RealFileSystem(), src, false) | archive);
    }
  }
  ::umask(before);
}

TEST_F(CopyThread, AFolderWithADefaultAccessListStillGivesTheCopyItsSourcesMode) {
  // New files there take the list's bits rather than 0666 less the umask: a copy must
  // not take the umask's answer for the bits it got.
  const QString folder = Path("listed");
  ASSERT_TRUE(QDir().mkpath(folder));
  if (QProcess::execute(QStringLiteral("setfacl"), {QStringLiteral("-d"), QStringLiteral("-m"),
                                                    QStringLiteral("u::rw,g::rw,o::rw"), folder}) !=
      0)
    GTEST_SKIP() << "no access lists on the test's file system";
  const mode_t before = ::umask(022);
  WriteFile(Path("src"), Data(100));
  ASSERT_EQ(::chmod(QFile::encodeName(Path("src")).constData(), 0644), 0);
  EXPECT_EQ(TCreatedModeAnswer().ModeIn(folder), 0u);
  TWinCopyThread copy(Path("src"), folder + QStringLiteral("/dst"), nullptr, Options({}), kBuf);
  copy.SetCreatedMode(TCreatedModeAnswer().ModeIn(folder));
  RunToEnd(copy);
  ::umask(before);
  EXPECT_EQ(copy.ErrorCode(), 0u);
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(folder + QStringLiteral("/dst")).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
}

TEST_F(CopyThread, AbandonedWorkerThatHangsFreesItself) {
  WriteFile(Path("src"), Data(1000));
  std::mutex m;
  std::condition_variable cv;
  bool entered = false, release = false;
  TFaultyOps ops;
  ops.onTimestamps = [&](const QString&) {
    std::unique_lock lock(m);
    entered = true;
    cv.notify_all();
    cv.wait(lock, [&] { return release; });
    return 0u;
  };
  auto worker =
      std::make_unique<TCopyThread>(Path("src"), Path("dst"), kBuf, QThread::NormalPriority, &ops);
  QPointer<TCopyThread> watch = worker.get();
  worker->Start();
  {
    std::unique_lock lock(m);
    cv.wait(lock, [&] { return entered; });
  }
  TCopyThread::Abandon(std::move(worker), 10);
  ASSERT_FALSE(watch.isNull());  // still hanging: left to end on its own
  QEventLoop loop;
  QObject::connect(watch.data(), &QObject::destroyed, &loop, &QEventLoop::quit);
  {
    std::lock_guard lock(m);
    release = true;
  }
  cv.notify_all();
  QTimer::singleShot(kForever, &loop, &QEventLoop::quit);
  loop.exec();
  EXPECT_TRUE(watch.isNull());
}

// A worker that hangs opening its source (a pipe without a writer) is given up; the
// test program then ends while the pipe stays closed, after the worker was let go and
// ended, or right after it was let go. The program's end must not be spoilt by it
// (the test ends with the process, each in its own).
enum class TFifoEnd { NeverOpened, WorkerEnded, ProgramEndsAtOnce };

class AbandonedFifoReader : public CopyThread, public testing::WithParamInterface<TFifoEnd> {};

// Opens the pipe for writing and closes it again, on a thread of its own: a worker given
// up before its job began never opens the pipe, and the open would then never return.
void OpenAndCloseWriterAside(const QString& fifo) {
  std::thread([path = fifo.toLocal8Bit()] {
    const int fd = open(path.constData(), O_WRONLY | O_CLOEXEC);
    if (fd >= 0) close(fd);
  }).detach();
}

TEST_P(AbandonedFifoReader, DoesNotOutliveTheProgramsObjects) {
  ASSERT_EQ(mkfifo(Path("fifo").toLocal8Bit().constData(), 0600), 0);
  auto worker = std::make_unique<TCopyThread>(Path("fifo"), Path("dst"), kBuf);
  QPointer<TCopyThread> watch = worker.get();
  worker->Start();
  TCopyThread::Abandon(std::move(worker), 10);
  ASSERT_FALSE(watch.isNull());  // it cannot end before the pipe has a writer
  if (GetParam() == TFifoEnd::NeverOpened) return;

  QEventLoop loop;
  QObject::connect(watch.data(), &QObject::destroyed, &loop, &QEventLoop::quit);
  OpenAndCloseWriterAside(Path("fifo"));
  if (GetParam() == TFifoEnd::ProgramEndsAtOnce) return;
  QTimer::singleShot(kForever, &loop, &QEventLoop::quit);
  loop.exec();
  EXPECT_TRUE(watch.isNull());
}

INSTANTIATE_TEST_SUITE_P(Ends, AbandonedFifoReader,
                         testing::Values(TFifoEnd::NeverOpened, TFifoEnd::WorkerEnded,
                                         TFifoEnd::ProgramEndsAtOnce));

// Mounts a small tmpfs for the duration of a test (needs root).
class TSmallDisk {
 public:
  explicit TSmallDisk(const QString& dir) : m_dir(dir) {
    QDir().mkpath(dir);
    m_mounted = QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=64k", "tmpfs", dir}) == 0;
  }
  ~TSmallDisk() {
    if (m_mounted) QProcess::execute("umount", {m_dir});
  }
  bool mounted() const { return m_mounted; }

 private:
  QString m_dir;
  bool m_mounted = false;
};

TEST_F(CopyThread, FullDiskIsLowDiskSpaceAndKeepsTheOldFile) {
  TSmallDisk disk(Path("small"));
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
  WriteFile(Path("src"), Data(200 * 1024));
  WriteFile(Path("small/dst"), "old");
  // Copied by the kernel, and through the buffer (with the CRC for verification); onto
  // an existing file and to a new name. Nothing of the failed copy is left anywhere.
  for (auto verify : {TCopyOption::coAttributes, TCopyOption::coVerify}) {
    TWinCopyThread copy(Path("src"), Path("small/dst"), nullptr,
                        Options({TCopyOption::coOverwrite, verify}), kBuf);
    RunToEnd(copy);
    EXPECT_EQ(copy.ErrorCode(), 0x1000u | 263);
    EXPECT_EQ(ReadFile(Path("small/dst")), "old");
    EXPECT_EQ(QDir(Path("small")).entryList(QDir::Files | QDir::Hidden), QStringList{"dst"});

    TWinCopyThread fresh(Path("src"), Path("small/new"), nullptr, Options({verify}), kBuf);
    RunToEnd(fresh);
    EXPECT_EQ(fresh.ErrorCode(), 0x1000u | 263);
    EXPECT_EQ(QDir(Path("small")).entryList(QDir::Files | QDir::Hidden), QStringList{"dst"});
  }

  // A compression stream straight onto the file says why its write failed.
  TWriteFileStream file(Path("small/packed"), true, kWriteModeSequential);
  TZCompressionStream z(file, TZCompressionLevel::zcNone, -15);
  const QByteArray data = Data(200 * 1024);
  try {
    z.Write(data, 0, data.size());
    z.Finish();
    FAIL() << "the full disk went unnoticed";
  } catch (const EWriteFileStreamError& e) {
    EXPECT_EQ(e.ErrorCode(), kErrorDiskFull);
    EXPECT_TRUE(e.Message().startsWith("System error: ")) << e.Message().toStdString();
  }
}

// Mounts a folder again through FUSE for the duration of a test (needs root and
// /dev/fuse): a file system that refuses files without a name.
class TFuseMirror {
 public:
  TFuseMirror(const QString& real, const QString& dir) : m_dir(dir) {
    QDir().mkpath(real);
    QDir().mkpath(dir);
    m_mounted = QProcess::execute("bindfs", {real, dir}) == 0;
  }
  ~TFuseMirror() {
    if (m_mounted) QProcess::execute("fusermount", {"-u", m_dir});
  }
  bool mounted() const { return m_mounted; }

 private:
  QString m_dir;
  bool m_mounted = false;
};

TEST_F(CopyThread, AFileSystemWithoutUnnamedFilesGetsANamedFileRenamedIntoPlace) {
  TFuseMirror fuse(Path("real"), Path("mirror"));
  if (!fuse.mounted()) GTEST_SKIP() << "cannot mount through FUSE here";
  const QByteArray data = Data(3 * kBuf + 7);
  WriteFile(Path("src"), data);
  WriteFile(Path("real/old"), "old");
  ASSERT_EQ(FileSetAttr(RealFileSystem(), Path("real/old"), kFileAttributeReadOnly, true), 0u);
  struct {
    const char* name;
    bool overwrite;
    std::uint32_t code;
    QByteArray left;
  } cases[] = {
      {"new", false, 0, data}, {"old", false, 0x1000u | 257, "old"}, {"old", true, 0, data}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TWinCopyThread copy(Path("src"), Path("mirror/") + c.name, nullptr,
                        c.overwrite ? Options({TCopyOption::coOverwrite}) : Options({}), kBuf);
    RunToEnd(copy);
    EXPECT_EQ(copy.ErrorCode(), c.code) << copy.SysErrorMsg().toStdString();
    EXPECT_TRUE(ReadFile(Path("real/") + c.name) == c.left);
  }
  EXPECT_EQ(QDir(Path("real")).entryList(QDir::Files | QDir::Hidden), (QStringList{"new", "old"}));
}

// Runs one of the shared deflate steps on a worker thread.
class TDeflateWorker final : public TCopyThread {
 public:
  TDeflateWorker(QIODevice& in, QIODevice& out, bool inflate)
      : TCopyThread("in", "out", kBuf), m_in(in), m_out(out), m_inflate(inflate) {
    m_compress = !inflate;
  }
  std::uint32_t Crc() const { return m_crc; }

 protected:
  std::uint32_t Execute() override {
    return m_inflate ? UncompressData(m_in, &m_out, false, 0) : CompressData(m_in, m_out, false);
  }

 private:
  QIODevice& m_in;
  QIODevice& m_out;
  bool m_inflate;
};

TEST_F(CopyThread, DeflateStepsRoundTripWithCrcAndRatio) {
  const QByteArray data = QByteArray(50000, 'a') + Data(3000);
  QBuffer in, packed, out;
  in.setData(data);
  in.open(QIODevice::ReadOnly);
  packed.open(QIODevice::ReadWrite);
  TDeflateWorker deflate(in, packed, false);
  RunToEnd(deflate);
  EXPECT_EQ(deflate.ErrorCode(), 0u);
  const auto crc = crc32(0, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size()));
  EXPECT_EQ(deflate.Crc(), crc);
  EXPECT_EQ(deflate.Ratio(), qRound(packed.size() * 1000.0 / data.size()));

  packed.seek(0);
  out.open(QIODevice::WriteOnly);
  TDeflateWorker inflate(packed, out, true);
  RunToEnd(inflate);
  EXPECT_EQ(inflate.ErrorCode(), 0u);
  EXPECT_TRUE(out.data() == data);
  EXPECT_EQ(inflate.Crc(), crc);
}

TEST(CopyStreamThread, CopiesAStretchAndReportsFailures) {
  const QByteArray data = Data(10000);
  QBuffer source, dest;
  source.setData(data);
  source.open(QIODevice::ReadOnly);
  source.seek(100);
  dest.open(QIODevice::WriteOnly);
  TCopyStreamThread copy(source, dest, 9000, true, 1000);
  qint64 last = 0;
  copy.SetOnProgress([&](TFileAction, qint64 count, bool speedLimit) {
    EXPECT_TRUE(speedLimit);
    last = count;
  });
  copy.Start();
  ASSERT_TRUE(copy.WaitFor(kForever));
  EXPECT_EQ(copy.ErrorCode(), 0u);
  EXPECT_EQ(last, 9000);
  EXPECT_TRUE(dest.data() == data.mid(100, 9000));

  source.seek(5000);  // fewer bytes left than asked for
  TCopyStreamThread tooLong(source, dest, 9000, false, 1000);
  tooLong.Start();
  ASSERT_TRUE(tooLong.WaitFor(kForever));
  EXPECT_EQ(tooLong.ErrorCode(), 0x1000u | 4);
}

TEST(CopyFileKinds, ByLastExtension) {
  EXPECT_TRUE(IsGzFile("a/b.tar.GZ"));
  EXPECT_FALSE(IsGzFile("b.gze"));
  EXPECT_TRUE(IsGzeFile("b.Gze"));
  EXPECT_TRUE(IsEncFile("x.enc"));
  EXPECT_TRUE(IsZipFile("x.ZIP"));
  EXPECT_FALSE(IsZipFile("zip"));
}

}  // namespace
