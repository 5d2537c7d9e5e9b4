/*
 * Runs the task operations against a backend in memory and fake prompts. Add puts a task's XML
 * straight into the backend, and the first Folder() call lets the scheduler load it, so the tests
 * add their tasks before that. Results are then compared with the folder's definitions, the XML in
 * the backend, the calls it recorded, and the questions and errors the prompts collected.
 */
#include "winsched/task_maintenance.h"

#include <gtest/gtest.h>

#include "platform/testing/qt_printers.h"
#include "winsched/testing/fake_task_prompts.h"
#include "winsched/testing/memory_task_backend.h"

namespace {

class MaintenanceTest : public ::testing::Test {
 protected:
  void Add(const QString& name, const QString& userData, const QString& program, TLogonType logon,
           int triggers) {
    TWinTask task(std::make_shared<TDefinitionData>());
    task.SetUserData(userData);
    task.SetUserId(QStringLiteral("me"));
    task.SetLogonType(logon);
    task.NewAction(TWinTaskActionType::taExec).SetPath(program);
    for (int i = 0; i < triggers; ++i) task.NewTrigger(TWinTaskTriggerType::ttDaily);
    backend.Put(name, task.XmlText());
  }
  TWinTaskFolder& Folder() {
    // Init runs on the first call only. DeleteTrigger does not do this itself and returns
    // kResultCancel while there is no folder, which is why its tests call Folder() first.
    if (!scheduler.TaskFolder()) scheduler.Init();
    return *scheduler.TaskFolder();
  }
  int Triggers(const QString& name) {
    // Parses the stored XML anew, so the count shows what was registered and not what the folder
    // holds in memory.
    TWinTask task(std::make_shared<TDefinitionData>());
    task.SetXmlText(backend.folders[QStringLiteral("\\")][name].xml);
    return task.TriggerCount();
  }

  // Declared before scheduler, which is constructed from it; members are built in this order and
  // destroyed in reverse.
  TMemoryTaskBackend backend;
  TWinTaskScheduler scheduler{backend};
  TFakeTaskPrompts prompts;
};

TEST_F(MaintenanceTest, ListsOnlyTheSuitesTasks) {
  Add(QStringLiteral("A"), QStringLiteral("Backup"), QStringLiteral("/usr/bin/korvane"),
      TLogonType::ltToken, 1);
  // The right program but no user data, so it is not listed.
  Add(QStringLiteral("B"), QString(), QStringLiteral("/usr/bin/korvane"), TLogonType::ltToken, 1);
  // Quotes, upper case and the blank in the path do not prevent the match.
  Add(QStringLiteral("C"), QStringLiteral("Schedule-Weekly"),
      QStringLiteral("\"/opt/x y/KORVANE\""), TLogonType::ltToken, 1);
  // The whole file name has to match, not just its end.
  Add(QStringLiteral("D"), QStringLiteral("Backup"), QStringLiteral("/usr/bin/notkorvane"),
      TLogonType::ltToken, 1);
  const auto list = GetActiveTasks(Folder(), QStringLiteral("korvane"));
  ASSERT_EQ(list.size(), 2);
  EXPECT_EQ(list[0], std::make_pair(QStringLiteral("A"), 0));
  // C keeps folder position 2 because the skipped B still counts; GetUserTask reports the same
  // task as 3.
  EXPECT_EQ(list[1], std::make_pair(QStringLiteral("C"), 2));
  EXPECT_EQ(GetUserTask(Folder(), TKvAction::paSchedule, QStringLiteral("WEEKLY")), 3);
  EXPECT_EQ(GetUserTask(Folder(), TKvAction::paSchedule, QStringLiteral("Daily")), 0);
}

TEST_F(MaintenanceTest, PositionsOutOfRangeDoNothing) {
  Add(QStringLiteral("A"), QStringLiteral("Backup"), QStringLiteral("/usr/bin/korvane"),
      TLogonType::ltToken, 1);
  // With one task, 1 is the only valid position. The empty call list below shows that nothing was
  // run or deleted.
  for (int index : {0, 2, -1}) {
    EXPECT_EQ(GetStatus(Folder(), index), QString()) << index;
    RunTask(Folder(), index);
    DeleteTask(Folder(), index, prompts);
  }
  EXPECT_TRUE(backend.calls.isEmpty());
  EXPECT_TRUE(GetStatus(Folder(), 1)
                  .startsWith(QStringLiteral("Status: Ready\nLast run time: \nNext run time: ")));
  RunTask(Folder(), 1);
  EXPECT_EQ(backend.calls, QStringList({"run A"}));
}

TEST_F(MaintenanceTest, FailedDeletionShowsTheMessage) {
  Add(QStringLiteral("A"), QStringLiteral("Backup"), QStringLiteral("/usr/bin/korvane"),
      TLogonType::ltToken, 1);
  Folder();
  // Set after the folder was loaded, so that the deletion is what fails.
  backend.failNames << QStringLiteral("A");
  DeleteTask(Folder(), 1, prompts);
  EXPECT_EQ(prompts.errors, QStringList({"Access is denied."}));
}

TEST_F(MaintenanceTest, DeleteTriggerAsLoggedOnUserAsksNothing) {
  Add(QStringLiteral("A"), QStringLiteral("Backup"), QStringLiteral("/usr/bin/korvane"),
      TLogonType::ltToken, 2);
  Folder();
  EXPECT_EQ(DeleteTrigger(&scheduler, 1, 0, prompts), kResultOk);
  EXPECT_TRUE(prompts.questions.isEmpty());
  EXPECT_EQ(Triggers(QStringLiteral("A")), 1);
  // An index outside the list removes nothing and registers the task unchanged.
  EXPECT_EQ(DeleteTrigger(&scheduler, 1, 7, prompts), kResultOk);
  EXPECT_EQ(Triggers(QStringLiteral("A")), 1);
  EXPECT_EQ(DeleteTrigger(nullptr, 1, 0, prompts), kResultCancel);
  EXPECT_EQ(DeleteTrigger(&scheduler, 2, 0, prompts), kResultCancel);
}

TEST_F(MaintenanceTest, DeleteTriggerWithPassword) {
  Add(QStringLiteral("A"), QStringLiteral("Backup"), QStringLiteral("/usr/bin/korvane"),
      TLogonType::ltPassword, 2);
  Folder();
  // Cancelled: nothing registered, and the folder shows the registered triggers again.
  EXPECT_EQ(DeleteTrigger(&scheduler, 1, 0, prompts), kResultCancel);
  EXPECT_EQ(prompts.questions,
            QStringList({"A|To change this scheduled task requires a password!"}));
  // DeleteTrigger had already taken a trigger out of the definition in memory; finding two again
  // shows that its refresh took place.
  EXPECT_EQ(Folder().Tasks(0).Definition().TriggerCount(), 2);
  EXPECT_TRUE(backend.calls.isEmpty());

  prompts.answer = true;
  prompts.password = QStringLiteral("wrong");
  EXPECT_EQ(DeleteTrigger(&scheduler, 1, 0, prompts), kResultRetry);
  ASSERT_EQ(prompts.errors.size(), 1);
  EXPECT_EQ(
      prompts.errors[0],
      QStringLiteral(
          "The user name or password is incorrect.\nCould not create or modify scheduled task!"));
  // A refused registration ends with a refresh as well, so the next attempt starts from two
  // triggers.
  EXPECT_EQ(Folder().Tasks(0).Definition().TriggerCount(), 2);

  prompts.password = QStringLiteral("secret");
  EXPECT_EQ(DeleteTrigger(&scheduler, 1, 0, prompts), kResultOk);
  EXPECT_EQ(Triggers(QStringLiteral("A")), 1);
  // No stored definition holds the password.
  for (const auto& stored : backend.folders[QStringLiteral("\\")])
    EXPECT_FALSE(stored.xml.contains(QStringLiteral("secret")));
}

TEST_F(MaintenanceTest, DeleteTriggerOtherFailure) {
  Add(QStringLiteral("A"), QStringLiteral("Backup"), QStringLiteral("/usr/bin/korvane"),
      TLogonType::ltToken, 1);
  Folder();
  backend.currentUser = QStringLiteral("someone");
  // The stored logon type changes behind the scheduler's back. Without the Refresh below,
  // DeleteTrigger would still see a token logon and ask for no password.
  backend.folders[QStringLiteral("\\")][QStringLiteral("A")].xml.replace(
      QStringLiteral("InteractiveToken"), QStringLiteral("Password"));
  scheduler.Refresh();
  prompts.answer = true;
  // The code of this refusal lies outside 1326 to 1332, hence cancel instead of retry, and the
  // message joins the code's text with the folder's own.
  EXPECT_EQ(DeleteTrigger(&scheduler, 1, 0, prompts), kResultCancel);
  ASSERT_EQ(prompts.errors.size(), 1);
  EXPECT_EQ(prompts.errors[0], QStringLiteral("Access is denied. - \"Access is denied.\""));
}

}  // namespace
