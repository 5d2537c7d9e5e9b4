#include "engine/worker_thread.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "engine/job_wakes.h"
#include "platform/testing/qt_printers.h"

namespace {

// Long enough for any job here; a wait that runs out means a lost hand-over.
constexpr int kPatience = 60000;

// A worker whose job the test writes; it runs on the worker's thread.
class TScriptedWorker final : public TWorkerThread {
 public:
  explicit TScriptedWorker(std::function<void(TScriptedWorker&)> job)
      : TWorkerThread(QThread::NormalPriority), m_job(std::move(job)) {}
  ~TScriptedWorker() override { StopThread(); }

  void Report(qint64 count, bool speedLimit) {
    made.store(count + 1);
    DoProgress(TFileAction::acCopy, speedLimit, count);
  }
  using TWorkerThread::ReleaseAndWait;

  std::atomic<qint64> made{0};  // reports made so far

 private:
  void Run() override {
    WaitIfPaused();
    m_job(*this);
    MarkDone();
  }

  std::function<void(TScriptedWorker&)> m_job;
};

// How the owner waits for its worker.
enum class TOwnerWait {
  Watching,      // WaitFor() without limit: reports are picked up as they come
  Slices,        // WaitFor(1) again and again, as the backup run does
  EventLoopOnly  // never WaitFor(): only the event loop runs, until Done()
};

// Every report runs on the owner's thread, in the order made; the worker waits while a
// report it lets the owner throttle runs; all have run when the end is seen. Half of
// the jobs stall in the middle until the owner's event loop has run, so that the owner
// goes from watching to sleeping and back.
TEST(WorkerThread, ReportsRunInOrderOnTheOwnerThreadWhileTheWorkerWaits) {
  constexpr int kJobs = 40;
  constexpr qint64 kReports = 60;
  for (TOwnerWait wait : {TOwnerWait::Watching, TOwnerWait::Slices, TOwnerWait::EventLoopOnly}) {
    for (int job = 0; job < kJobs; ++job) {
      SCOPED_TRACE(testing::Message() << "owner wait " << int(wait) << ", job " << job);
      const bool stall = job % 2 == 1;
      std::atomic<bool> loopRan{false};
      TScriptedWorker worker([&](TScriptedWorker& w) {
        for (qint64 i = 0; i < kReports; ++i) {
          if (stall && i == kReports / 2)
            while (!loopRan.load()) std::this_thread::yield();
          w.Report(i, i % 3 != 2);  // every third one rides with the next, the last with the end
        }
      });
      qint64 seen = 0;
      bool inOrder = true, onOwner = true, workerWaited = true;
      worker.SetOnProgress([&](TFileAction, qint64 count, bool speedLimit) {
        inOrder = inOrder && count == seen;
        onOwner = onOwner && QThread::currentThread() == qApp->thread();
        if (speedLimit) workerWaited = workerWaited && worker.made.load() == count + 1;
        ++seen;
      });
      QTimer::singleShot(0, &worker, [&] { loopRan = true; });
      worker.Start();
      switch (wait) {
        case TOwnerWait::Watching:
          ASSERT_TRUE(worker.WaitFor(kPatience));
          break;
        case TOwnerWait::Slices:
          while (!worker.WaitFor(1)) {
          }
          break;
        case TOwnerWait::EventLoopOnly:
          while (!worker.Done()) QCoreApplication::processEvents();
          QCoreApplication::sendPostedEvents(&worker);  // the reports that travel with the end
          break;
      }
      EXPECT_EQ(seen, kReports);
      EXPECT_TRUE(inOrder);
      EXPECT_TRUE(onOwner);
      EXPECT_TRUE(workerWaited);
      if (testing::Test::HasFailure()) return;
    }
  }
}

// An owner that lets go of its worker releases it from a report the owner never runs,
// and from every report after it.
TEST(WorkerThread, ReleasedWorkerNeverWaitsForItsOwner) {
  TScriptedWorker worker([](TScriptedWorker& w) {
    for (qint64 i = 0; i < 100; ++i) w.Report(i, true);
  });
  int ran = 0;
  worker.SetOnProgress([&](TFileAction, qint64, bool) { ++ran; });
  worker.Start();
  while (worker.made.load() == 0) std::this_thread::yield();  // it waits for the first
  EXPECT_TRUE(worker.ReleaseAndWait(kPatience));
  EXPECT_TRUE(worker.Done());
  EXPECT_EQ(worker.made.load(), 100);
  EXPECT_EQ(ran, 0);
}

// Jobs started together run together, however many of them there are: each one waits
// until all have begun.
TEST(WorkerThread, JobsStartedTogetherRunTogether) {
  constexpr int kWorkers = 24;
  std::atomic<int> begun{0};
  std::atomic<bool> givenUp{false};  // a job never began: the others stop waiting
  std::vector<std::unique_ptr<TScriptedWorker>> workers;
  for (int i = 0; i < kWorkers; ++i)
    workers.push_back(std::make_unique<TScriptedWorker>([&](TScriptedWorker&) {
      ++begun;
      while (begun.load() < kWorkers && !givenUp.load()) std::this_thread::yield();
    }));
  for (auto& w : workers) w->Start();
  for (auto& w : workers) {
    if (!w->WaitFor(kPatience)) givenUp = true;
    ASSERT_TRUE(w->WaitFor(kPatience));
  }
  EXPECT_FALSE(givenUp.load()) << "a job could begin only once others had ended";
}

// An owner that never throttles lets its worker run through every report without
// waiting: the job ends while the owner's event loop has not run once, and the
// reports then all run on the owner's thread, in order.
TEST(WorkerThread, UnthrottledWorkerGoesOnWithoutItsOwner) {
  constexpr qint64 kReports = 50;
  TScriptedWorker worker([](TScriptedWorker& w) {
    for (qint64 i = 0; i < kReports; ++i) w.Report(i, i % 2 == 0);
  });
  qint64 seen = 0;
  bool inOrder = true, onOwner = true;
  worker.SetOnProgress([&](TFileAction, qint64 count, bool) {
    inOrder = inOrder && count == seen++;
    onOwner = onOwner && QThread::currentThread() == qApp->thread();
  });
  worker.SetThrottled(false);
  worker.Start();
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatience);
  while (!worker.Done() && std::chrono::steady_clock::now() < giveUp) std::this_thread::yield();
  ASSERT_TRUE(worker.Done()) << "the worker waited for a report";
  EXPECT_EQ(seen, 0);
  ASSERT_TRUE(worker.WaitFor(kPatience));
  EXPECT_EQ(seen, kReports);
  EXPECT_TRUE(inOrder);
  EXPECT_TRUE(onOwner);
}

// A job run here is done when RunHere() answers, its reports having run in order on
// this thread as they were made; a paused worker goes to its thread instead and ends
// only once resumed.
TEST(WorkerThread, RunHereRunsTheJobOnTheOwnersThreadUnlessPaused) {
  std::thread::id jobThread;
  TScriptedWorker here([&](TScriptedWorker& w) {
    jobThread = std::this_thread::get_id();
    for (qint64 i = 0; i < 5; ++i) w.Report(i, i != 2);
  });
  QList<qint64> seen;
  here.SetOnProgress([&](TFileAction, qint64 count, bool) {
    EXPECT_EQ(here.made.load(), count + 1) << "a report ran late";
    seen.append(count);
  });
  EXPECT_TRUE(here.RunHere());
  EXPECT_TRUE(here.Done());
  EXPECT_EQ(jobThread, std::this_thread::get_id());
  EXPECT_EQ(seen, (QList<qint64>{0, 1, 2, 3, 4}));

  TScriptedWorker paused([&](TScriptedWorker& w) {
    jobThread = std::this_thread::get_id();
    w.Report(0, true);
  });
  paused.SetPaused(true);
  EXPECT_FALSE(paused.RunHere());
  EXPECT_FALSE(paused.WaitFor(20));
  paused.SetPaused(false);
  ASSERT_TRUE(paused.WaitFor(kPatience));
  EXPECT_NE(jobThread, std::this_thread::get_id());
}

// Short jobs are handed over in batches, one thread for each, and never wait for a job
// that may take long; an owner about to wait has a thread woken for a batch begun.
TEST(JobWakes, LongJobsHaveAThreadEachAndShortOnesOnePerBatch) {
  struct TCase {
    std::size_t queued, shortQueued, shortRunning;
    bool partBatch;
    std::size_t wanted;
  };
  const std::size_t b = kShortBatch;
  for (const TCase& c : {
           TCase{1, 0, 0, false, 1},          // a long job: a thread at once
           TCase{3, 0, 5, false, 3},          // threads of short jobs take no long one
           TCase{b - 1, b - 1, 0, false, 0},  // a batch not yet whole waits
           TCase{b - 1, b - 1, 0, true, 1},   // unless the owner is about to wait
           TCase{b, b, 0, false, 1},          // a whole batch: one thread
           TCase{2 * b + 1, 2 * b + 1, 0, false, 2},
           TCase{2 * b + 1, 2 * b + 1, 0, true, 3},
           TCase{b, b, 1, false, 0},  // a thread running short jobs takes it
           TCase{2 * b, 2 * b, 1, false, 1},
           TCase{b + 2, b, 3, true, 2},  // the long ones still get theirs
           TCase{0, 0, 0, true, 0},
       }) {
    EXPECT_EQ(WakeUpsWanted(c.queued, c.shortQueued, c.shortRunning, c.partBatch), c.wanted)
        << c.queued << " queued, " << c.shortQueued << " short, " << c.shortRunning
        << " threads on short jobs, part batch " << c.partBatch;
  }
}

// Fewer short jobs than a batch wake no thread while they are handed over; they run
// once the owner waits for one, also while a long job started before them blocks its
// thread, and they run on one thread.
TEST(WorkerThread, ShortJobsRunInABatchOnceTheOwnerWaits) {
  std::atomic<bool> release{false};
  TScriptedWorker blocking([&](TScriptedWorker&) {
    while (!release.load()) std::this_thread::yield();
  });
  blocking.Start();
  std::vector<std::thread::id> ran(kShortBatch - 1);
  std::vector<std::unique_ptr<TScriptedWorker>> shorts;
  for (auto& id : ran)
    shorts.push_back(std::make_unique<TScriptedWorker>(
        [&id](TScriptedWorker&) { id = std::this_thread::get_id(); }));
  for (auto& w : shorts) w->StartShort();
  for (auto& w : shorts) EXPECT_FALSE(w->Done()) << "a thread was woken for a part batch";
  // The last first: the thread woken for it runs the batch in order.
  for (auto it = shorts.rbegin(); it != shorts.rend(); ++it) ASSERT_TRUE((*it)->WaitFor(kPatience));
  EXPECT_FALSE(blocking.Done());
  for (const auto& id : ran) EXPECT_EQ(id, ran.front()) << "the batch was split";
  release = true;
  ASSERT_TRUE(blocking.WaitFor(kPatience));
}

// A short job's reports that the owner does not throttle are not handed to the owner's
// event loop while it runs: they reach the owner, in order, when it waits for the job.
TEST(WorkerThread, AShortJobsReportsWaitForTheOwner) {
  TScriptedWorker worker([](TScriptedWorker& w) {
    for (qint64 i = 0; i < 5; ++i) w.Report(i, i != 1);
  });
  QList<qint64> seen;
  worker.SetOnProgress([&](TFileAction, qint64 count, bool) { seen.append(count); });
  worker.SetThrottled(false);
  worker.StartShort();
  TWorkerThread::HandOverShortJobs();
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatience);
  while (!worker.Done() && std::chrono::steady_clock::now() < giveUp) std::this_thread::yield();
  ASSERT_TRUE(worker.Done()) << "no thread took the short job";
  QCoreApplication::processEvents();
  EXPECT_TRUE(seen.isEmpty()) << "a report was posted to the owner's event loop";
  ASSERT_TRUE(worker.WaitFor(kPatience));
  EXPECT_EQ(seen, (QList<qint64>{0, 1, 2, 3, 4}));
}

}  // namespace
