#include "engine/worker_thread.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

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

}  // namespace
