#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <mutex>

#include "backup/testing/run_fixture.h"
#include "engine/copy_thread.h"
#include "engine/encryption.h"
#include "foundation/file_error.h"
#include "foundation/size_text.h"
#include "platform/testing/fault_file_system.h"
#include "platform/testing/file_system_wrapper.h"
#include "platform/testing/qt_printers.h"

namespace {

class WorkerSupervisionTest : public RunFixture {
 protected:
  // Makes a plain copy of rel to rel + ".copy" the run's worker, not started yet.
  void MakeCopy(const QByteArray& rel) {
    run->Copies().SetWorkerForTests(std::make_unique<TWinCopyThread>(
        Path(rel), Path(rel + ".copy"), nullptr, TCopyOptions{}, 4096));
    run->Copies().WorkerForTests()->SetOnProgress(
        [this](TFileAction a, qint64 n, bool s) { run->Copies().ShowCopyProgress(a, n, s); });
  }
  // The same worker, started.
  void StartCopy(const QByteArray& rel) {
    MakeCopy(rel);
    run->Copies().WorkerForTests()->Start();
  }
};

TEST_F(WorkerSupervisionTest, WaitReturnsTheWorkersResultAndFreesIt) {
  Write("/a", QByteArray(20000, 'x'));
  StartCopy("/a");
  QString msg = "old";
  int ratio = 7;
  EXPECT_EQ(run->Copies().WaitForCopyThread(msg, ratio), 0u);
  EXPECT_TRUE(msg.isEmpty());
  EXPECT_EQ(ratio, -1);
  EXPECT_FALSE(run->Copies().WorkerForTests());
  EXPECT_EQ(Read("/a.copy"), QByteArray(20000, 'x'));
  EXPECT_EQ(ui.stepProgress.last(), 100);
  EXPECT_TRUE(ui.actions.contains(TFileAction::acCopy));

  StartCopy("/missing");
  EXPECT_EQ(run->Copies().WaitForCopyThread(msg, ratio) & 0xFFF, kFeError | kFeNotFound);
}

TEST_F(WorkerSupervisionTest, WatchdogCountsTimeoutsStrictlyAboveTheLimit) {
  const struct {
    int timeout, ticks;
    bool expired;
  } cases[] = {{10, 200, false}, {10, 201, true}, {0, 100000, false}, {1, 21, true}};
  for (const auto& c : cases) {
    run->Task().CopyTimeout = c.timeout;
    run->Copies().ResetWatchdog();
    for (int i = 0; i < c.ticks; ++i) run->Copies().WatchdogTimer();
    EXPECT_EQ(run->Copies().IsCopyTimeout(), c.expired) << c.timeout << "/" << c.ticks;
  }
}

TEST_F(WorkerSupervisionTest, PausedWorkerNeverTimesOutAndCancelReachesIt) {
  Write("/a", QByteArray(100000, 'y'));
  run->Task().CopyTimeout = 1;
  int rounds = 0;
  ui.onMessages = [&] {
    // Paused for many times the time-out, then cancelled while paused; the worker
    // takes what time it needs to stop.
    if (++rounds > 200) return;
    run->Copies().WatchdogTimer();
    if (rounds == 200) run->WMCancelCopy(true);
  };
  // Paused before it starts: a worker started first may have copied the whole file
  // before the first round of the wait could pause it.
  MakeCopy("/a");
  run->WMPauseCopy(true);
  run->Copies().WorkerForTests()->Start();
  QString msg;
  int ratio = 0;
  const std::uint32_t result = run->Copies().WaitForCopyThread(msg, ratio);
  EXPECT_EQ(result & kFeKindMask, kFeTerminated) << result;
  EXPECT_EQ(run->RunStatus(), TBuStatus::bsCancelAll);
  run->WMCancelCopy(false);
  EXPECT_EQ(run->RunStatus(), TBuStatus::bsCanceled);
}

TEST_F(WorkerSupervisionTest, AbandonedWorkerKeepsItsEncryptionAndTheNextGetsItsOwn) {
  // A source that blocks the worker in open(): a pipe that nobody writes yet.
  const QByteArray fifo = QFile::encodeName(Path("/pipe"));
  ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
  run->Task().ActPwd = QStringLiteral("secret");
  run->Task().CopyTimeout = 1;
  run->Copies().SetEncryption(run->MakeEncryption());
  TEncryption* first = run->Copies().Encryption();
  run->Copies().SetWorkerForTests(std::make_unique<TWinCopyThread>(Path("/pipe"), Path("/pipe.enc"),
                                                                   first, TCopyOptions{}, 4096));
  run->Copies().WorkerForTests()->Start();
  ui.onMessages = [&] { run->Copies().WatchdogTimer(); };
  QString msg;
  int ratio = 0;
  EXPECT_EQ(run->Copies().WaitForCopyThread(msg, ratio), kFeError | kFeTimeout);
  ASSERT_TRUE(run->Copies().Encryption());
  EXPECT_NE(run->Copies().Encryption(), first);

  // The abandoned worker wakes up and runs on with the object it was given, while the
  // run lets go of its own: nothing is used after it was freed.
  // The worker refuses a source that is not a regular file once it has opened it, so
  // the write may meet a pipe without a reader: that must not end the test program.
  const int writer = ::open(fifo.constData(), O_WRONLY);
  ASSERT_GE(writer, 0);
  sigset_t pipeSignal;
  sigset_t previous;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
  const ssize_t written = ::write(writer, "data", 4);
  EXPECT_TRUE(written == 4 || (written < 0 && errno == EPIPE));
  if (written < 0) {
    const timespec none{};
    (void)sigtimedwait(&pipeSignal, nullptr, &none);  // the pending signal is taken here
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  ::close(writer);
  run->Copies().SetEncryption(nullptr);
}

TEST_F(WorkerSupervisionTest, PauseTimeIsLeftOutOfTheSpeed) {
  Write("/a", QByteArray(100000, 'y'));
  StartCopy("/a");
  run->WMPauseCopy(true);
  now = now.addMSecs(1500);
  run->WMPauseCopy(false);
  EXPECT_EQ(run->Copies().RateForTests().SuspTime, 1500);
  QString msg;
  int ratio = 0;
  run->Copies().WaitForCopyThread(msg, ratio);
}

TEST_F(WorkerSupervisionTest, ElapsedTimeIsShownOnceATickHoweverManyReportsComeInIt) {
  run->SetRunStartForTests(now);
  now = now.addMSecs(8640);  // a ten-thousandth of a day
  ticks.now = 1000;
  run->Copies().ShowCopyProgress(TFileAction::acCopy, -300, false);
  for (const qint64 done : {100, 200, 300})
    run->Copies().ShowCopyProgress(TFileAction::acCopy, done, false);
  ASSERT_EQ(ui.elapsed.size(), 1);
  EXPECT_DOUBLE_EQ(ui.elapsed.last(), 0.0001);
  now = now.addMSecs(8640);
  ++ticks.now;
  run->Copies().ShowCopyProgress(TFileAction::acCopy, 300, false);
  ASSERT_EQ(ui.elapsed.size(), 2);
  EXPECT_DOUBLE_EQ(ui.elapsed.last(), 0.0002);
}

TEST_F(WorkerSupervisionTest, RateLimitHoldsTheWholeElapsedTimeAgainstTheRate) {
  run->Task().MaxRate = 100;  // kB/s: 100 bytes take 1 ms
  ticks.now = 0xFFFFFF00u;    // the tick count wraps during the step
  run->Copies().ShowCopyProgress(TFileAction::acCopy, -100000, true);
  EXPECT_EQ(run->Copies().RateForTests().FSize, 100000);
  run->Copies().ShowCopyProgress(TFileAction::acCopy, 50000, true);
  // 50000 bytes may take 500 ms at the rate: the run's ticks move by just that.
  EXPECT_EQ(ticks.slept, 500);
  EXPECT_EQ(run->Copies().RateForTests().CopyVol, 50000);
  EXPECT_EQ(run->Copies().RateForTests().CopyTime, 500);
  EXPECT_EQ(run->Copies().RateForTests().CopySpeed,
            100000);  // the rate the ticks measured: the limit
  EXPECT_EQ(run->Copies().RateForTests().LastCount, 50000);
  EXPECT_EQ(ui.stepProgress, (QList<int>{0, 50}));
  EXPECT_EQ(ui.speed.last(), SizeToText(true, 100000) + "/s");

  // The next report waits for its own bytes: the time waited before is not counted
  // twice.
  ticks.now += 200;  // the copy itself took 200 ms
  run->Copies().ShowCopyProgress(TFileAction::acCopy, 80000, true);
  EXPECT_EQ(ticks.slept, 500 + 100);
  EXPECT_EQ(run->Copies().RateForTests().CopyTime, 800);
  EXPECT_EQ(run->Copies().RateForTests().CopySpeed, 100000);

  // Without the limit nothing sleeps and nothing is measured.
  ticks.slept = 0;
  run->Copies().ShowCopyProgress(TFileAction::acCopy, 100000, false);
  EXPECT_EQ(ticks.slept, 0);
  EXPECT_EQ(run->Copies().RateForTests().CopyVol, 80000);
  EXPECT_EQ(ui.stepProgress.last(), 100);
}

// The run's copies of small files: made on the run's own thread where nothing can
// stall them, with the same reports, the speed limit and the same result; a small
// file whose reads hang goes to a worker and times out as any other.
class SmallCopyTest : public WorkerSupervisionTest {
 protected:
  // A run whose workers use disk.
  void UseDisk(IFileSystem* disk) {
    TRunServices services;
    services.state = &m_state;
    services.ui = &ui;
    services.logHost = &m_logHost;
    services.clock = [this] { return now; };
    services.disk = disk;
    run = std::make_unique<TBackupRun>(std::move(services));
    run->SetTicksForTests(ticks);
  }
  // Starts the run's copy of rel to rel + ".copy" as the file loop does; listed: as a
  // file its folder's listing found to be plain (TFileInfo::PlainFile), in the same
  // folder call as the copy before it, asked whether it is short as the walk asks.
  void StartRunCopy(const QByteArray& rel, bool listed = false) {
    if (!listed || !m_call)
      m_call = std::make_unique<TDirCall>(
          TDirCall{Path("/"), Path("/"), QString(), m_list, m_counters, false, {}});
    TCopyProps& p = m_call->Copy;
    p.RName = Path(rel);
    p.SName = listed ? p.RName : QString();
    p.TName = Path(rel + ".copy");
    p.SInfo.Size = QFileInfo(p.RName).size();
    p.SInfo.PlainFile = listed;
    p.Short = listed && run->Copies().CopyIsShort(*m_call, p.SInfo, p.RName, p.SName, p.TName);
    run->Copies().StartFileCopy(*m_call);
  }
  std::uint32_t Wait() {
    QString msg;
    int ratio = 0;
    return run->Copies().WaitForCopyThread(msg, ratio);
  }

  TExtensionList m_list{TBackupTask::DefaultNewPeriod(45000), TSubDirMode::sdmNormal};
  TRunCounters m_counters;
  std::unique_ptr<TDirCall> m_call;
};

TEST_F(SmallCopyTest, ASmallFileIsCopiedHereWithItsReportsAndTheSpeedLimit) {
  Write("/a", QByteArray(3000, 'a'));
  run->Task().MaxRate = 1;  // kB/s: the 3000 bytes take 3 s
  StartRunCopy("/a");
  ASSERT_TRUE(run->Copies().WorkerForTests()->Done()) << "a small file went to a worker";
  EXPECT_EQ(Wait(), 0u);
  EXPECT_EQ(Read("/a.copy"), QByteArray(3000, 'a'));
  EXPECT_GE(ticks.slept, 3000);
  EXPECT_EQ(ui.stepProgress.last(), 100);
  EXPECT_TRUE(ui.actions.contains(TFileAction::acCopy));
}

TEST_F(SmallCopyTest, ASmallFileWhoseReadsHangTimesOut) {
  static TFaultFileSystem stalling;  // outlives the worker left hanging in it
  UseDisk(&stalling);
  Write("/a", "tiny");
  stalling.Stall(Path("/a"));
  run->Task().CopyTimeout = 1;
  ui.onMessages = [&] { run->Copies().WatchdogTimer(); };
  StartRunCopy("/a");
  EXPECT_EQ(Wait(), kFeError | kFeTimeout);
  EXPECT_FALSE(QFile::exists(Path("/a.copy")));
  stalling.EndStall();  // the abandoned worker ends on its own and puts nothing in place
}

// The disk is asked about a folder's listed files once for the folder, not per file,
// and the folder is opened once for them;
// a folder that may stall sends even its listed small files to a worker, which times
// out when their reads hang.
class TFolderStallDisk final : public TFileSystemWrapper {
 public:
  using TFileSystemWrapper::TFileSystemWrapper;
  bool MayStall(const QString& path) override {
    std::lock_guard lock(m_mutex);
    asked.append(path);
    return path == stallingFolder || TFileSystemWrapper::MayStall(path);
  }
  std::shared_ptr<const TOpenFolder> OpenFolder(const QString& path) override {
    std::lock_guard lock(m_mutex);
    opened.append(path);
    return RealFileSystem().OpenFolder(path);
  }
  std::mutex m_mutex;
  QStringList asked;
  QStringList opened;  // OpenFolder's paths
  QString stallingFolder;
};

TEST_F(SmallCopyTest, ListedFilesOfAFolderAskTheDiskOnceForTheFolder) {
  static TFaultFileSystem faults;  // outlives the worker left hanging in it
  static TFolderStallDisk disk(faults);
  UseDisk(&disk);
  MkDir("/d");
  for (const char* name : {"/d/a", "/d/b", "/d/c"}) Write(name, name);
  for (const char* name : {"/d/a", "/d/b", "/d/c"}) {
    StartRunCopy(name, true);
    ASSERT_TRUE(run->Copies().WorkerForTests()->Done()) << name << " went to a worker";
    EXPECT_EQ(Wait(), 0u);
    EXPECT_EQ(Read(QByteArray(name) + ".copy"), QByteArray(name));
  }
  EXPECT_EQ(disk.asked, (QStringList{Path("/d"), Path("/d")}));
  // Their source and destination folder (the same one here) are opened once each.
  EXPECT_EQ(disk.opened, (QStringList{Path("/d"), Path("/d")}));

  disk.stallingFolder = Path("/d");
  faults.Stall(Path("/d/a"));
  run->Task().CopyTimeout = 1;
  ui.onMessages = [&] { run->Copies().WatchdogTimer(); };
  m_call.reset();  // the next folder call asks again
  StartRunCopy("/d/a", true);
  EXPECT_EQ(Wait(), kFeError | kFeTimeout);
  faults.EndStall();
}

}  // namespace
