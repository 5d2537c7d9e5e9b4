// The editor's scans on a worker: while the worker hangs (a mount that does not answer)
// the event loop runs on and the status window names the folder it reads; the result
// arrives once the worker answers; Cancel ends the wait at once, and what the worker
// posts afterwards is dropped. The window's count of a source entry equals a count in
// place.
#include "editor/widgets/scan_wait.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <future>
#include <thread>

#include "editor/widgets/window_editor_ui.h"
#include "ui/widgets/elided_label.h"

namespace {

// The status window's line, once it is shown.
TElidedLabel* StatusLine() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == "ScanStatus" && w->isVisible())
      return w->findChild<TElidedLabel*>("lbScanStatus");
  return nullptr;
}

// A worker that reads folder until gate opens, then posts its result to the wait.
void StartWorker(TScanWait& wait, std::shared_future<void> gate,
                 std::shared_ptr<std::atomic<int>> result) {
  std::thread([gate, result, inbox = wait.Inbox(), finish = [&wait] { wait.Finish(); }] {
    gate.wait();
    *result = 42;
    inbox->Post(finish);
  }).detach();
}

TEST(ScanWaitTest, TheWindowRunsWhileAScanHangsAndTheResultArrives) {
  std::promise<void> open;
  auto result = std::make_shared<std::atomic<int>>(0);
  TScanWait wait(nullptr);
  StartWorker(wait, open.get_future().share(), result);
  // Timers fire while the worker hangs; the line names the folder; then the mount answers.
  int ticks = 0;
  QString shown;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (++ticks < 3 || !StatusLine() || StatusLine()->fullText().isEmpty()) return;
    shown = StatusLine()->fullText();
    poll.stop();
    open.set_value();
  });
  poll.start(10);
  EXPECT_TRUE(wait.Wait([] { return QStringLiteral("/mnt/slow/folder"); }));
  EXPECT_EQ(shown, "/mnt/slow/folder");
  EXPECT_EQ(result->load(), 42);
  EXPECT_EQ(StatusLine(), nullptr);
}

TEST(ScanWaitTest, CancelEndsTheWaitWhileTheScanStillHangs) {
  auto open = std::make_shared<std::promise<void>>();
  auto result = std::make_shared<std::atomic<int>>(0);
  {
    TScanWait wait(nullptr);
    StartWorker(wait, open->get_future().share(), result);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (!StatusLine()) return;
      poll.stop();
      StatusLine()->window()->findChild<QPushButton*>("btnCancel")->click();
    });
    poll.start(10);
    EXPECT_FALSE(wait.Wait([] { return QStringLiteral("/mnt/hung"); }));
  }
  EXPECT_EQ(result->load(), 0);
  open->set_value();  // the mount answers after all: its result goes nowhere
  while (result->load() != 42) std::this_thread::yield();
  QCoreApplication::processEvents();
}

TEST(ScanWaitTest, TheWindowCountsAnEntryAsACountInPlace) {
  QTemporaryDir dir;
  ASSERT_TRUE(QDir(dir.path()).mkpath("sub"));
  for (const char* name : {"a.txt", "b.log", "sub/c.txt"}) {
    QFile f(dir.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("12345");
  }
  TBackupTask task(45000);
  TQuietTaskServices services;
  TExtensionList inPlace(task.NewPeriod, TSubDirMode::sdmNormal);
  inPlace.SPath = dir.path();
  inPlace.DoUpdate = true;
  TExtensionList onWorker(inPlace);
  TWindowEditorUi ui;
  ASSERT_TRUE(TQuietEditorUi().CountEntry(task, inPlace, services));
  ASSERT_TRUE(ui.CountEntry(task, onWorker, services));
  EXPECT_EQ(onWorker.ICount, 3);
  EXPECT_EQ(onWorker.IBytes, 15);
  EXPECT_EQ(onWorker.Include, inPlace.Include);
  EXPECT_EQ(onWorker.TCount, inPlace.TCount);
  EXPECT_TRUE(onWorker.DoUpdate) << "left as a count in place leaves it";

  TExtensionList missing(task.NewPeriod, TSubDirMode::sdmNormal);
  missing.SPath = dir.filePath("gone");
  EXPECT_FALSE(ui.CountEntry(task, missing, services));
}

}  // namespace
