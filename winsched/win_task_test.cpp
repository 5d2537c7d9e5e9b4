/*
 * Checks a task definition through its wrapper: settings, the action and trigger lists, and the
 * way to XML text and back. Where the stored form matters, a test keeps its own pointer to the
 * shared definition data and compares that with what the wrapper returns. FullTask supplies a
 * richly filled definition for the round trip and for the test that loads another definition over
 * it.
 */
#include "winsched/win_task.h"

#include <gtest/gtest.h>

#include "winsched/task_backend.h"

namespace {

std::unique_ptr<TWinTask> NewTask() {
  return std::make_unique<TWinTask>(std::make_shared<TDefinitionData>());
}

TEST(WinTask, SettingsUnitsAndUnset) {
  const auto data = std::make_shared<TDefinitionData>();
  auto task = std::make_unique<TWinTask>(data);
  TWinTaskSettings& s = task->Settings();
  // Each pair is the value written and the value read back. Any negative value reads as -1, while
  // 0 is a value of its own. Because -5 is written after 2, reading -1 proves that the write
  // cleared the setting and was not just ignored.
  const std::pair<int, int> expired[] = {{-1, -1}, {0, 0}, {2, 2}, {-5, -1}, {30, 30}};
  for (auto [written, read] : expired) {
    s.SetDeleteExpiredTaskAfter(written);
    EXPECT_EQ(s.DeleteExpiredTaskAfter(), read) << written;
  }
  // A limit above a day keeps its length.
  for (std::uint32_t hours : {0u, 1u, 24u, 25u, 48u, 72u, 1000u}) {
    // Counting only the hours left over after whole days would return 1 for 25 and 0 for 48.
    s.SetExecutionTimeLimit(hours);
    EXPECT_EQ(s.ExecutionTimeLimit(), hours);
  }
  s.SetRestartInterval(90);
  EXPECT_EQ(s.RestartInterval(), 90u);
  s.IdleSettings().SetIdleDuration(600);
  EXPECT_EQ(s.IdleSettings().IdleDuration(), 600u);
  s.SetPriority(TThreadPriority::tpLower);
  // The definition stores a number instead of the enum, so the raw data is checked here.
  EXPECT_EQ(data->settings->priority, 7);
}

TEST(WinTask, ActionsAndTheirSearch) {
  const auto data = std::make_shared<TDefinitionData>();
  auto task = std::make_unique<TWinTask>(data);
  task->NewAction(TWinTaskActionType::taMessage);
  TWinTaskAction& exec = task->NewAction(TWinTaskActionType::taExec);
  // Adding an action selects it: the message action is 0, the program action 1.
  EXPECT_EQ(task->SelectedAction(), 1);
  // The surrounding quotes are removed, while the space and the capitals inside the path stay.
  exec.SetPath(QStringLiteral("\"/opt/My Apps/KORVANE\""));
  EXPECT_EQ(exec.Path(), QStringLiteral("/opt/My Apps/KORVANE"));
  const struct {
    const char* filter;
    int index;
  } cases[] = {{"korvane", 1}, {"/usr/bin/korvane", 1}, {"", -1}, {"vane", -1}, {"kvplaner", -1}};
  // Only the file name counts, without regard to case: "/usr/bin/korvane" finds the program stored
  // under "/opt/My Apps". A mere part of the name such as "vane" does not match, nor does an empty
  // filter. A search also moves the selection, so a miss leaves it at -1.
  for (const auto& c : cases) {
    EXPECT_EQ(task->IndexOfApp(QString::fromLatin1(c.filter)), c.index) << c.filter;
    EXPECT_EQ(task->SelectedAction(), c.index) << c.filter;
  }
  // The search starts at the given index and passes over the message action at 0; a start of 2 is
  // past the end and gives -1.
  EXPECT_EQ(task->IndexOfNextExecAction(0), 1);
  EXPECT_EQ(task->IndexOfNextExecAction(2), -1);
  // An index out of range returns true and removes nothing, so the result does not tell whether an
  // action was deleted.
  EXPECT_TRUE(task->DeleteAction(5));
  EXPECT_TRUE(task->DeleteAction(-1));
  EXPECT_EQ(task->ActionCount(), 2);
  // Removing the message action moves the program action from index 1 to 0, in the wrapper list
  // and in the data alike.
  EXPECT_TRUE(task->DeleteAction(0));
  ASSERT_EQ(task->ActionCount(), 1);
  EXPECT_EQ(task->Actions(0).ActionType(), TWinTaskActionType::taExec);
  EXPECT_EQ(data->actions.size(), 1);
}

TEST(WinTask, NewTriggerTakesTheUser) {
  auto task = NewTask();
  // The user must be set first, because a new logon trigger takes it over when it is created.
  task->SetUserId(QStringLiteral("anna"));
  TWinTaskTrigger& logon = task->NewTrigger(TWinTaskTriggerType::ttLogon);
  EXPECT_EQ(logon.LogonUserId(), QStringLiteral("anna"));
  EXPECT_GT(logon.StartTime(), 1);
  EXPECT_TRUE(task->DeleteTrigger(3));
  EXPECT_EQ(task->TriggerCount(), 1);
}

// A definition with a value in every member, so that a lost member shows.
std::unique_ptr<TWinTask> FullTask() {
  auto task = NewTask();
  task->SetAuthor(QStringLiteral("anna"));
  // These characters have a meaning in XML, so the text survives only if it is escaped on writing
  // and restored on reading.
  task->SetDescription(QStringLiteral("Backup <daily> & \"more\""));
  task->SetDocumentation(QStringLiteral("doc"));
  task->SetDate(45000.5);
  task->SetUserData(QStringLiteral("Backup"));
  task->SetUserId(QStringLiteral("anna"));
  task->SetDisplayName(QStringLiteral("Anna"));
  task->SetLogonType(TLogonType::ltPassword);
  task->SetHighestRunLevel(true);
  TWinTaskSettings& s = task->Settings();
  s.SetExecutionTimeLimit(30);
  s.SetMultipleInstances(TMultipleInstances::miQueue);
  s.SetDisallowOnBatteries(false);
  s.SetRunOnlyIfNetwork(true);
  s.SetWakeToRun(true);
  s.SetRestartCount(3);
  s.SetRestartInterval(5);
  // 0 differs from the unset value -1, so the XML must be able to tell the two apart.
  s.SetDeleteExpiredTaskAfter(0);
  s.SetCompatibility(TWinTaskCompatibility::tcWin7);
  TWinTaskAction& a = task->NewAction(TWinTaskActionType::taExec);
  a.SetPath(QStringLiteral("/usr/bin/korvane"));
  a.SetArguments(QStringLiteral("\"/home/a b/x.buj\"  -force"));
  a.SetWorkingDirectory(QStringLiteral("/tmp"));
  using T = TWinTaskTriggerType;
  // The order fixes the indexes used by the round trip test: the monthly trigger is 4, the monthly
  // by weekday one 5.
  for (T type : {T::ttEvent, T::ttTime, T::ttDaily, T::ttWeekly, T::ttMonthly, T::ttMonthlyDow,
                 T::ttIdle, T::ttRegistration, T::ttBoot, T::ttLogon}) {
    // Every kind gets the same calls; a trigger ignores the properties its kind lacks, so no
    // selection by kind is needed here.
    TWinTaskTrigger& t = task->NewTrigger(type);
    t.SetStartTime(45000.25);
    t.SetEndTime(45100.25);
    t.SetInterval(3600);
    t.SetDuration(86400);
    t.SetDelay(60);
    t.SetRandomDelay(120);
    t.SetDaysInterval(2);
    t.SetWeeksInterval(3);
    t.SetDaysOfWeek(2 | 64);
    // Days 1 and 31 and the last day; bit 31 makes the int negative, which must not be taken for
    // an invalid value.
    t.SetDaysOfMonth(static_cast<int>(1u | (1u << 30) | (1u << 31)));
    t.SetMonthsOfYear(1 | 2048);
    t.SetWeeksOfMonth(2);
    t.SetRunOnLastWeekOfMonth(true);
    t.SetSubscription(QStringLiteral("<QueryList/>"));
    t.SetId(QStringLiteral("t1"));
  }
  return task;
}

TEST(WinTask, XmlTextRoundTrips) {
  auto task = FullTask();
  const QString xml = task->XmlText();
  auto copy = NewTask();
  copy->SetXmlText(xml);
  // Equal texts alone would not reveal a member that is never written, as it would be missing from
  // both; the reads below cover some of those.
  EXPECT_EQ(copy->XmlText(), xml);
  EXPECT_EQ(copy->TriggerCount(), 10);
  EXPECT_EQ(copy->Actions(0).Arguments(), QStringLiteral("\"/home/a b/x.buj\"  -force"));
  EXPECT_EQ(copy->Settings().ExecutionTimeLimit(), 30u);
  EXPECT_EQ(copy->Settings().DeleteExpiredTaskAfter(), 0);
  EXPECT_EQ(copy->LogonType(), TLogonType::ltPassword);
  EXPECT_TRUE(copy->HighestRunLevel());
  // 2 was written as the week mask, and the flag for the last week adds 16 on reading.
  EXPECT_EQ(copy->Triggers(5).WeeksOfMonth(), 2 | 16);
  EXPECT_EQ(copy->Triggers(4).DaysOfMonth(), static_cast<int>(1u | (1u << 30) | (1u << 31)));
}

TEST(WinTask, OwnershipAcrossXmlAndRefresh) {
  auto task = FullTask();
  // Kept to show that loading XML changes what the settings object shows without replacing the
  // object.
  TWinTaskSettings* settings = &task->Settings();
  auto source = NewTask();
  source->Settings().SetExecutionTimeLimit(5);
  source->Settings().IdleSettings().SetWaitTimeout(77);
  task->SetXmlText(source->XmlText());
  // The settings objects stay and show the new definition; the lists are rebuilt.
  EXPECT_EQ(&task->Settings(), settings);
  EXPECT_EQ(settings->ExecutionTimeLimit(), 5u);
  EXPECT_EQ(settings->IdleSettings().WaitTimeout(), 77u);
  EXPECT_EQ(task->TriggerCount(), 0);
  EXPECT_EQ(task->ActionCount(), 0);

  const QString before = task->XmlText();
  // An empty text, an unclosed element, a wrong root element and plain text must all fail with the
  // same code.
  for (const char* bad : {"", "<Task><Triggers>", "<Other/>", "not xml"}) {
    try {
      task->SetXmlText(QString::fromLatin1(bad));
      // Reached only when nothing was thrown; the failure is recorded and the loop goes on to the
      // next text.
      ADD_FAILURE() << bad;
    } catch (const EOleSysError& e) {
      EXPECT_EQ(e.ErrorCode(), kHrMalformedXml) << bad;
    }
  }
  // Checked after all four failures: a rejected text leaves the loaded definition as it was.
  EXPECT_EQ(task->XmlText(), before);
}

}  // namespace
