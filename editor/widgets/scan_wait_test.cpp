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
#include <QTest>
#include <QTimer>
#include <atomic>
#include <future>
#include <thread>

#include "editor/editor_session.h"
#include "editor/source_entries.h"
#include "editor/subdir_listing.h"
#include "editor/widgets/testing/folder_gate.h"
#include "editor/widgets/window_editor_ui.h"
#include "platform/testing/qt_printers.h"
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

// Once the status window of the folder patterns names a folder that ends with folder,
// the test presses Cancel or opens the gate (answer).
class TStatusAnswer final {
 public:
  TStatusAnswer(const QString& folder, std::function<void()> answer) {
    QObject::connect(&m_poll, &QTimer::timeout, [this, folder, answer] {
      TElidedLabel* line = StatusLine();
      if (!line || line->window()->windowTitle() != "Korvane - Applying directory filters" ||
          !QDir::cleanPath(line->fullText()).endsWith(folder))
        return;
      m_poll.stop();
      Answered = true;
      answer();
    });
    m_poll.start(10);
  }
  bool Answered = false;

 private:
  QTimer m_poll;
};

// A folder tree with two pattern matches, src/skip1 and src/keep/skip2.
class PatternWalkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    for (const char* sub : {"src/skip1", "src/keep/skip2"})
      ASSERT_TRUE(QDir(dir.path()).mkpath(sub));
    QFile file(dir.filePath("src/a.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("a");
    ui.SetLevelListerForTests([this](const QString& folder) {
      if (QDir::cleanPath(folder) == top + hung) gate->Pass();
      return ListSubfolders(folder);
    });
  }

  QTemporaryDir dir;
  const QString top = dir.filePath("src");
  QString hung = "/keep";  // the folder of the walk that hangs until the gate opens
  std::shared_ptr<TFolderGate> gate = std::make_shared<TFolderGate>();
  TWindowEditorUi ui;
  TBackupTask task{45000};
  TQuietTaskServices services;
  TEditorSession session{task, ui, services};
};

// A task opened in the window has its folder patterns applied on a worker: while a
// folder of the walk hangs the status window names it, and the tags arrive once it
// answers. Cancel leaves the entry with the tags its file holds.
TEST_F(PatternWalkTest, PatternsOfAnOpenedTaskAreAppliedOnAWorker) {
  QFile file(dir.filePath("t.buj"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("[Global]\nDirCount=1\n[Dir000]\nEnabled=1\nDirFilter=skip*\nSource=" + top.toUtf8() +
             "\n");
  file.close();
  session.ActTaskName = file.fileName();
  {
    const TStatusAnswer answer("/keep", [this] { gate->Set(true); });
    ASSERT_TRUE(session.InitTask());
    EXPECT_TRUE(answer.Answered);
  }
  EXPECT_EQ(task.Dirs.at(0)->SubDirList.Paths(),
            (QStringList{top + "/keep/skip2", top + "/skip1"}));

  gate->Set(false);
  {
    const TStatusAnswer answer(
        "/keep", [] { StatusLine()->window()->findChild<QPushButton*>("btnCancel")->click(); });
    ASSERT_TRUE(session.InitTask());
    EXPECT_TRUE(answer.Answered);
  }
  EXPECT_TRUE(task.Dirs.at(0)->SubDirList.isEmpty());
  gate->Set(true);
  QTRY_COMPARE(gate->Answered(), 2);
}

// Files added from a folder leave its subfolders out: the walk of that one level runs
// on a worker too, and its tags arrive with the entry.
TEST_F(PatternWalkTest, AddedFilesLeaveTheSubfoldersOutByAWalkOnAWorker) {
  hung.clear();
  TSourceEntries sources(session);
  {
    const TStatusAnswer answer(top, [this] { gate->Set(true); });
    ASSERT_TRUE(sources.AddFilesEntry({top + "/a.txt"}));
    EXPECT_TRUE(answer.Answered);
  }
  const TExtensionList& entry = *task.Dirs.at(0);
  EXPECT_EQ(entry.SubDirList.Paths(), (QStringList{top + "/keep", top + "/skip1"}));
  EXPECT_EQ(entry.ICount, 1);
}

}  // namespace
