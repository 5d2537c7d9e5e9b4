/*
 * Runs TScheduleSlots on sixteen slots with a fixed clock and a scripted user interface that
 * answers and records. The tests change the slots directly and then ask the model, which works
 * because it refers to the same vector. They cover lookups, adding with and without a free slot,
 * the background flags, the refusal of direct starts, the texts in two languages and the wizard's
 * schedule.
 */
#include "app/schedule_slots.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QTemporaryDir>

#include "foundation/date_format.h"
#include "foundation/translate.h"
#include "ui/widgets/testing/german_catalogues.h"

namespace {

const TDateTime kNow = ToDateTime(QDate(2026, 12, 14), QTime(10, 0));

// Gives the same answer to each question until a test changes it, and keeps questions and errors
// apart so that both can be counted.
class TScriptedUi : public IScheduleSlotsUi {
 public:
  bool Confirm(const QString& question) override {
    asked << question;
    return answer;
  }
  void ShowError(const QString& message) override { errors << message; }
  bool answer = true;
  QStringList asked, errors;
};

class ScheduleSlotsTest : public ::testing::Test {
 protected:
  ScheduleSlotsTest() {
    for (int i = 0; i < kScheduleSlotCount; ++i) slots.emplace_back(QString(), [] { return kNow; });
  }
  // Replaces the whole slot, so nothing set on it earlier in the test carries over. An empty path
  // makes it unused again.
  void Use(int i, const QString& path, TAutoStart kind) {
    slots[static_cast<std::size_t>(i)] = TAutoTask(path, [] { return kNow; });
    slots[static_cast<std::size_t>(i)].BuProcess = kind;
  }
  std::vector<TAutoTask> slots;
  TScriptedUi ui;
  // Declared last, so the slots and the interface it refers to are built before it and destroyed
  // after it.
  TScheduleSlots model{slots, ui};
};

}  // namespace

TEST_F(ScheduleSlotsTest, LookupsFindOnlyUsedSlotsByExactPath) {
  Use(2, QStringLiteral("/t/A.buj"), TAutoStart::asLogon);
  Use(5, QStringLiteral("/t/A.buj"), TAutoStart::asNone);
  slots[7].TaskPath = QStringLiteral("/t/A.buj");  // a path without a name is not a used slot
  EXPECT_EQ(model.AutoTaskIndexOf(QStringLiteral("/t/A.buj")), 2);
  EXPECT_EQ(model.AutoTaskIndexOf(QStringLiteral("/t/A.buj"), 3), 5);
  EXPECT_EQ(model.AutoTaskIndexOf(QStringLiteral("/t/A.buj"), 6), -1);
  // A start past the last slot finds nothing and reads no slot.
  EXPECT_EQ(model.AutoTaskIndexOf(QStringLiteral("/t/A.buj"), 16), -1);
  EXPECT_EQ(model.AutoTaskIndexOf(QStringLiteral("/t/a.buj")), -1);
  EXPECT_EQ(model.AutoTaskIndexOf(QString()), -1);
  EXPECT_TRUE(model.AutoTaskIsActive(2));
  EXPECT_FALSE(model.AutoTaskIsActive(5));
  EXPECT_FALSE(model.AutoTaskIsActive(16));
  EXPECT_FALSE(model.AutoTaskIsActive(-1));
  // Slot 0 is free although later slots are in use: the first gap counts, not the end of the list.
  EXPECT_EQ(model.GetFreeAutoTask(), 0);
  EXPECT_TRUE(model.GetSchedule(16).isEmpty());
}

TEST_F(ScheduleSlotsTest, AddScheduleAsksThenTakesTheFirstFreeSlot) {
  Use(0, QStringLiteral("/t/A.buj"), TAutoStart::asLogon);
  ui.answer = false;
  EXPECT_FALSE(model.AddSchedule(QStringLiteral("/t/B.buj"), false));
  EXPECT_EQ(model.AutoTaskNr(), -1);
  ui.answer = true;
  EXPECT_TRUE(model.AddSchedule(QStringLiteral("/t/B.buj"), false));
  // The declined and the accepted call asked once each.
  EXPECT_EQ(ui.asked, QStringList(2, QStringLiteral("Add new schedule for this backup?")));
  EXPECT_EQ(model.AutoTaskNr(), 1);
  EXPECT_EQ(slots[1].TaskName, QStringLiteral("B"));
  // An empty path fails even with noPrompt, and adds no question.
  EXPECT_FALSE(model.AddSchedule(QString(), true));
  EXPECT_EQ(ui.asked.size(), 2);
}

TEST_F(ScheduleSlotsTest, SixteenUsedSlotsRefuseAnother) {
  // asNone is enough to fill the list, since a slot is taken by its name and not by its start
  // kind.
  for (int i = 0; i < kScheduleSlotCount; ++i)
    Use(i, QStringLiteral("/t/%1.buj").arg(i), TAutoStart::asNone);
  EXPECT_EQ(model.GetFreeAutoTask(), -1);
  EXPECT_FALSE(model.AddSchedule(QStringLiteral("/t/X.buj"), true));
  // noPrompt leaves out the question, but the error is still shown.
  EXPECT_EQ(ui.errors,
            QStringList{QStringLiteral("The maximum number of 16 backup schedules is exceeded!")});
  EXPECT_EQ(model.AutoTaskNr(), -1);
}

TEST_F(ScheduleSlotsTest, FlagsFollowTheKindsOfUsedSlots) {
  struct Case {
    TAutoStart kind;
    bool autoActive, waitActive, logOffActive;
  };
  const Case cases[] = {
      {TAutoStart::asNone, false, false, false}, {TAutoStart::asLogon, true, false, false},
      {TAutoStart::asDaily, true, false, false}, {TAutoStart::asDailyAt, true, true, false},
      {TAutoStart::asLogoff, true, true, true},  {TAutoStart::asWeekly, true, false, false},
      {TAutoStart::asWeekDay, true, true, true}, {TAutoStart::asByRequest, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    Use(3, QStringLiteral("/t/A.buj"), c.kind);
    // asLogoff would set all three flags, so the asNone case would fail if this nameless slot were
    // counted.
    slots[9].BuProcess = TAutoStart::asLogoff;  // an unused slot counts for nothing
    const TAutoFlags flags = model.UpdateAutoFlags();
    EXPECT_EQ(flags.AutoActive, c.autoActive);
    EXPECT_EQ(flags.WaitActive, c.waitActive);
    EXPECT_EQ(flags.LogOffActive, c.logOffActive);
  }
}

TEST_F(ScheduleSlotsTest, DirectStartIsRefusedOnlyForActiveAlternatingSchedules) {
  Use(0, QStringLiteral("/t/A.buj"), TAutoStart::asLogon);
  EXPECT_FALSE(model.CheckSchedule(QStringLiteral("/t/A.buj")));
  // The task is refused only while both hold: StepMode above 0 and a start kind. Taking the kind
  // away below allows it again with StepMode still 1.
  slots[0].SchedProps.StepMode = 1;
  EXPECT_TRUE(model.CheckSchedule(QStringLiteral("/t/A.buj")));
  slots[0].BuProcess = TAutoStart::asNone;
  EXPECT_FALSE(model.CheckSchedule(QStringLiteral("/t/A.buj")));
}

// The list reads as a sentence in each language: the schedule's number and the task's
// name sit in one translated text, not glued from an ordinal and separate words.
TEST_F(ScheduleSlotsTest, TextsListEverySlotOrSayNoneIsConfigured) {
  QTemporaryDir programDir;
  ASSERT_TRUE(programDir.isValid());
  // The catalogues are built into a temporary folder, so the test does not depend on installed
  // translations.
  ASSERT_TRUE(BuildGermanCatalogues(programDir.path() + u'/'));
  BindTextDomain(kv::kTextDomain, programDir.path() + QStringLiteral("/locale"));
  struct TCase {
    const char* language;
    const char* none;
    const char* listed;
  };
  const TCase kCases[] = {
      {"en", "No automatic backups configured",
       "Schedule 2, backup task: Home\n"
       "     - Next backup: On next logon\n"
       "Schedule 5, backup task: Old\n"
       "     - Deactivated"},
      {"de", "Keine automatischen Sicherungen eingerichtet",
       "Zeitplan 2, Auftrag: Home\n"
       "     - Nächste Sicherung: Bei der nächsten Anmeldung\n"
       "Zeitplan 5, Auftrag: Old\n"
       "     - Deaktiviert"},
  };
  for (const TCase& c : kCases) {
    UseLanguage(QString::fromLatin1(c.language));
    // Empties both slots again, because the round for the previous language filled them.
    Use(1, QString(), TAutoStart::asNone);
    Use(4, QString(), TAutoStart::asNone);
    EXPECT_EQ(model.GetSchedulesAsText(), QString::fromUtf8(c.none)) << c.language;
    Use(1, QStringLiteral("/t/Home.buj"), TAutoStart::asLogon);
    Use(4, QStringLiteral("/t/Old.buj"), TAutoStart::asNone);
    // The expected text is read as UTF-8 for the umlaut in the German lines.
    EXPECT_EQ(model.GetSchedulesAsText(), QString::fromUtf8(c.listed)) << c.language;
  }
  // The language holds beyond this test, so English is put back for the tests that follow. The
  // loop uses EXPECT, which does not return early, so a mismatch still reaches this line.
  UseLanguage(QStringLiteral("en"));
}

TEST_F(ScheduleSlotsTest, WizardScheduleFillsItsSlotFromDefaults) {
  // A leftover from an earlier task, which must be 0 again after SetAutoTask.
  slots[6].ErrStatus = 4;
  TWizardSchedule s;
  s.AutoNr = 6;
  s.NewTaskName = QStringLiteral("/t/New task.buj");
  s.AutoMode = TAutoStart::asWeekly;
  s.AutoTime = kNow + 2;
  // 0x1F is 31, bits 0 to 4: Monday to Friday.
  s.AutoDays = 0x1F;
  // The opposite of the default, so the check below shows that the value was carried over.
  s.Resume = false;
  model.SetAutoTask(s);
  const TAutoTask& slot = slots[6];
  EXPECT_EQ(slot.TaskName, QStringLiteral("New task"));
  EXPECT_EQ(slot.TaskPath, s.NewTaskName);
  EXPECT_EQ(slot.BuProcess, TAutoStart::asWeekly);
  EXPECT_EQ(slot.ErrStatus, 0);
  EXPECT_EQ(slot.WeekDay, 0x1Fu);
  EXPECT_FALSE(slot.RunIfMissed);
  // The time is passed on without arithmetic, so no wider tolerance is needed.
  EXPECT_DOUBLE_EQ(slot.NextTime, kNow + 2);
  EXPECT_TRUE(model.UpdateAutoFlags().AutoActive);
}
