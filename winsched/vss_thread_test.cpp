/*
 * Drives TVssThread with a fake provider through a success, a failure and an abandoned run. The
 * outcome is read after WaitFor, or, once the thread object has been given away, through a promise
 * fulfilled when the provider is destroyed.
 */
#include "winsched/vss_thread.h"

#include <gtest/gtest.h>

#include <QFile>
#include <future>

#include "platform/testing/scratch_dir.h"
#include "winsched/testing/fake_snapshot_provider.h"

namespace {

QString ReadText(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

TEST(VssThread, MakesTheSnapshotAndReportsEveryStepInOrder) {
  TScratchDir dir;
  auto provider = std::make_unique<TFakeSnapshotProvider>();
  // Ownership moves into the thread object; this pointer stays usable because that object lives to
  // the end of the test.
  TFakeSnapshotProvider* fake = provider.get();
  TVssThread thread(QStringLiteral("/a"), std::move(provider));
  thread.SetLogFileName(dir.path() + QStringLiteral("/KvVss.log"));
  thread.SetWriteLog(true);
  // Filled on the worker without a lock of its own, and read here only after WaitFor has returned
  // true.
  QStringList status;
  thread.SetOnStatusMessage([&](const QString& s) { status << s; });
  thread.WriteLineToLog(QStringLiteral("opening"));
  thread.Start();
  ASSERT_TRUE(thread.WaitFor(-1));
  ASSERT_TRUE(thread.Success());
  EXPECT_TRUE(thread.ShadowDeviceName().startsWith(QStringLiteral("/snapshots/{")));
  EXPECT_TRUE(thread.OnVolume(QStringLiteral("/a/b/c")));
  EXPECT_FALSE(thread.OnVolume(QStringLiteral("/b/c")));
  EXPECT_EQ(status.front(), QStringLiteral("Initializing IVssBackupComponents Interface ..."));
  EXPECT_EQ(status.back(), QStringLiteral("Querying all shadow copies with the SnapshotSetID ") +
                               fake->Snapshots.front().SnapshotSetId + QStringLiteral(" ..."));
  thread.DeleteShadowCopy();
  EXPECT_TRUE(fake->Snapshots.empty());
  EXPECT_TRUE(
      ReadText(dir.path() + QStringLiteral("/KvVss.log"))
          .startsWith(QStringLiteral("opening\r\nStarting snapshot creation for \"/a\"\r\n\r\n")));
}

TEST(VssThread, AFailureStaysInTheThreadAsOneErrorLine) {
  TScratchDir dir;
  auto provider = std::make_unique<TFakeSnapshotProvider>();
  // Makes the worker fail early, before any device name exists.
  provider->IsAvailable = false;
  TVssThread thread(QStringLiteral("/a"), std::move(provider));
  thread.SetLogFileName(dir.path() + QStringLiteral("/KvVss.log"));
  thread.SetWriteLog(true);
  thread.Start();
  ASSERT_TRUE(thread.WaitFor(-1));
  EXPECT_FALSE(thread.Success());
  EXPECT_TRUE(thread.ShadowDeviceName().isEmpty());
  // The whole file is compared, so a second error line or any further step would fail the test.
  EXPECT_EQ(
      ReadText(dir.path() + QStringLiteral("/KvVss.log")),
      QStringLiteral("Starting snapshot creation for \"/a\"\r\n\r\nERROR : Volume Shadow Copy "
                     "could not be initialized on this system!\r\n"));
}

TEST(VssThread, AnAbandonedThreadDeletesItsSnapshotWhenItEnds) {
  // Works as a gate: the worker blocks in OnCreate until go is set, so it cannot have finished
  // when WaitFor(0) asks.
  std::promise<void> go;
  std::shared_future<void> released = go.get_future().share();
  // Shared, since the worker may still be inside set_value when the test reads the result.
  auto destroyed = std::make_shared<std::promise<bool>>();
  auto provider = std::make_unique<TFakeSnapshotProvider>();
  provider->OnCreate = [released] { released.wait(); };
  provider->OnDestroy = [destroyed](const TFakeSnapshotProvider& p) {
    destroyed->set_value(p.Snapshots.empty());
  };
  auto thread = std::make_unique<TVssThread>(QStringLiteral("/a"), std::move(provider));
  bool lateStatus = false;
  thread->Start();
  EXPECT_FALSE(thread->WaitFor(0));
  thread->SetOnStatusMessage([&](const QString&) { lateStatus = true; });
  TVssThread::Abandon(std::move(thread));
  // Opened only after Abandon, so the snapshot is completed and deleted with no owner left.
  go.set_value();
  // The future may be fetched before or after the value is set; get then blocks until the provider
  // is destroyed, and true means no snapshot was left at that point.
  std::future<bool> done = destroyed->get_future();
  EXPECT_TRUE(done.get());
  EXPECT_FALSE(lateStatus);
}

}  // namespace
