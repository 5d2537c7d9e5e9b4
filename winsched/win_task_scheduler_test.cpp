/*
 * Runs the scheduler, its folder and its registered tasks against a backend held in memory, so no
 * system service is needed. Tasks a test needs are put into the backend before Init, which reads
 * them into the folder's list. The tests then act through the folder and check its answers, its
 * kept error and the state the backend stores. A reference to the folder outlives the folder's own
 * RegisterTask, DeleteTask and CreateFolder, but not a refresh of the scheduler.
 */
#include "winsched/win_task_scheduler.h"

#include <gtest/gtest.h>

#include "winsched/testing/memory_task_backend.h"

namespace {

QString TaskXml(bool hidden = false) {
  TWinTask task(std::make_shared<TDefinitionData>());
  task.Settings().SetHidden(hidden);
  task.NewAction(TWinTaskActionType::taExec).SetPath(QStringLiteral("/usr/bin/korvane"));
  return task.XmlText();
}

TEST(WinTaskScheduler, StartUpCodes) {
  TMemoryTaskBackend backend;
  backend.running = false;
  std::unique_ptr<TWinTaskScheduler> scheduler;
  EXPECT_EQ(InitWinTaskScheduler(backend, scheduler), kHrServiceNotRunning);
  EXPECT_EQ(scheduler, nullptr);
  EXPECT_EQ(TaskSchedulerErrorText(kHrServiceNotRunning),
            QStringLiteral("Error on connecting to the systemd user manager:\r\nThe systemd "
                           "user manager is not running."));
  backend.running = true;
  ASSERT_EQ(InitWinTaskScheduler(backend, scheduler), 0);
  ASSERT_NE(scheduler->TaskFolder(), nullptr);
  EXPECT_EQ(scheduler->TaskFolder()->FolderName(), QString());
  EXPECT_EQ(scheduler->NewTask()->Settings().Compatibility(), CurrentCompatibility());
  // A failed refresh leaves no folder open: the pointer that was valid above is null again, so
  // callers must test it after each SetPath.
  scheduler->SetPath(QStringLiteral("\\missing"));
  EXPECT_EQ(scheduler->TaskFolder(), nullptr);
}

TEST(WinTaskScheduler, FolderListsAndRegisters) {
  TMemoryTaskBackend backend;
  // Three tasks are stored, but the folder counts one: the hidden one and the one with unclosed
  // XML are left out of the list.
  backend.Put(QStringLiteral("Backup-A"), TaskXml());
  backend.Put(QStringLiteral("Hidden"), TaskXml(true));
  backend.Put(QStringLiteral("Broken"), QStringLiteral("<Task><Triggers>"));
  TWinTaskScheduler scheduler(backend);
  ASSERT_EQ(scheduler.Init(), 0);
  TWinTaskFolder& folder = *scheduler.TaskFolder();
  ASSERT_EQ(folder.TaskCount(), 1);
  // The lookup ignores case, while Path below keeps the stored spelling.
  EXPECT_EQ(folder.IndexOfTask(QStringLiteral("backup-a")), 0);
  EXPECT_EQ(folder.Tasks(0).Path(), QStringLiteral("\\Backup-A"));
  EXPECT_EQ(backend.folders[QStringLiteral("\\")][QStringLiteral("Broken")].xml,
            QStringLiteral("<Task><Triggers>"));

  // The definition belongs to the test, so it outlives the refresh inside each RegisterTask and
  // can be registered again under another name.
  auto task = scheduler.NewTask();
  task->SetLogonType(TLogonType::ltToken);
  // A token logon sends no user and no password, so another name does no harm.
  EXPECT_EQ(
      folder.RegisterTask(QStringLiteral("X"), *task, QStringLiteral("other"), QStringLiteral("x")),
      1);
  EXPECT_EQ(folder.Tasks(1).TaskIndex(), 1);
  task->SetLogonType(TLogonType::ltPassword);
  EXPECT_EQ(folder.RegisterTask(QStringLiteral("Y"), *task, QStringLiteral("me"),
                                QStringLiteral("wrong")),
            -1);
  // The low 16 bits of an HRESULT are its code part; the mask drops the severity and facility bits
  // before the comparison.
  EXPECT_EQ(folder.ErrorCode() & 0xFFFF, 1326u);
  EXPECT_FALSE(folder.ErrorMessage().isEmpty());
  EXPECT_EQ(folder.RegisterTask(QStringLiteral("Y"), *task, QStringLiteral("other"),
                                QStringLiteral("secret")),
            -1);
  EXPECT_EQ(folder.ErrorCode(), static_cast<std::uint32_t>(kHrAccessDenied));
  // Backup-A and X hold indexes 0 and 1, so Y gets 2, and this success clears the error kept from
  // the failed attempts.
  EXPECT_EQ(folder.RegisterTask(QStringLiteral("Y"), *task, QStringLiteral("me"),
                                QStringLiteral("secret")),
            2);
  EXPECT_EQ(folder.ErrorCode(), 0u);

  EXPECT_FALSE(folder.DeleteTask(QStringLiteral("nothing")));
  EXPECT_EQ(folder.ErrorCode(), static_cast<std::uint32_t>(kHrFileNotFound));
  EXPECT_TRUE(folder.DeleteTask(QStringLiteral("X")));
  EXPECT_EQ(folder.TaskCount(), 2);
}

TEST(WinTaskScheduler, RegisteredTaskState) {
  TMemoryTaskBackend backend;
  backend.Put(QStringLiteral("T"), TaskXml());
  backend.folders[QStringLiteral("\\")][QStringLiteral("T")].runtime = {4, 45000.5, 3, 45001.5, 2};
  TWinTaskScheduler scheduler(backend);
  ASSERT_EQ(scheduler.Init(), 0);
  TWinRegisteredTask& t = scheduler.TaskFolder()->Tasks(0);
  EXPECT_EQ(t.Status(), TWinTaskStatus::tsRunning);
  EXPECT_EQ(t.StatusAsString(), QStringLiteral("Running"));
  EXPECT_EQ(t.LastResult(), 3);
  EXPECT_EQ(t.NumberOfMissedRuns(), 2);
  EXPECT_EQ(t.IndexOfApp(QStringLiteral("korvane")), 0);
  // The same object reports the new state without a refresh, so t stays valid for Run and Stop.
  t.SetEnabled(false);
  EXPECT_FALSE(t.Enabled());
  EXPECT_EQ(t.Status(), TWinTaskStatus::tsDisabled);
  t.Run();
  t.Stop();
  EXPECT_EQ(backend.calls, QStringList({"disable T", "run T", "stop T"}));
}

TEST(WinTaskScheduler, SubFolders) {
  TMemoryTaskBackend backend;
  TWinTaskScheduler scheduler(backend);
  ASSERT_EQ(scheduler.Init(), 0);
  TWinTaskFolder& root = *scheduler.TaskFolder();
  EXPECT_EQ(root.CreateFolder(QStringLiteral("Korvane")), 0);
  EXPECT_EQ(root.Folders(0).Path(), QStringLiteral("\\Korvane"));
  // A duplicate name gives -1, not the index of the existing folder, which stays in the list.
  EXPECT_EQ(root.CreateFolder(QStringLiteral("Korvane")), -1);
  EXPECT_EQ(root.IndexOfFolder(QStringLiteral("KORVANE")), 0);
  EXPECT_TRUE(root.DeleteFolder(QStringLiteral("Korvane")));
  EXPECT_EQ(root.FolderCount(), 0);
  // This frees the folder that root refers to, so root must not be used from here on.
  scheduler.SetPath(QStringLiteral("\\"));
  // The name is the part after the last backslash; the backend has no such folder, and building
  // the object does not need one.
  EXPECT_EQ(TWinTaskFolder(backend, QStringLiteral("\\a\\Sub")).FolderName(),
            QStringLiteral("Sub"));
}

}  // namespace
