/*
 * Runs the real dialog modally and checks what comes back in the schedule. RunDialog opens it with
 * a fixed date, lets a test's act work the controls, then clicks OK or Cancel. A table covers the
 * changes made through the controls, with expectations inside act for what the dialog shows
 * meanwhile and fields compared afterwards; a separate test covers Cancel.
 */
#include "ui/widgets/schedule_dialog.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "foundation/program_state.h"
#include "tests/support/widgets/widget_checks.h"
#include "ui/testing/schedule_samples.h"

namespace {

// A Thursday.
const QDate kToday(2026, 12, 17);
// Matches QDate::dayOfWeek, which counts Monday as 1. The daily cases below expect it as the
// current step.
constexpr int kThursday = 4;

template <typename T>
T* Child(QWidget& w, const char* name) {
  // Searches by object name, so the names given in the dialog's constructor are relied on here and
  // must change together with these tests.
  T* child = w.findChild<T*>(QString::fromLatin1(name));
  EXPECT_TRUE(child) << name;
  return child;
}

// Finds a button by its visible text, so it depends on the dialog showing the English texts.
QRadioButton* Radio(QWidget& w, const char* text) {
  for (QRadioButton* b : w.findChildren<QRadioButton*>())
    if (b->text() == QLatin1String(text)) return b;
  ADD_FAILURE() << text;
  return nullptr;
}

// Types text over the whole content of a field, as a user does.
void TypeInto(QWidget& dialog, const char* name, const char* text) {
  auto* edit = Child<QLineEdit>(dialog, name);
  edit->setFocus();
  edit->selectAll();
  // Real key events make the field emit textEdited, which the dialog listens to; setText would
  // not. The selection makes the first key replace the old content.
  QTest::keyClicks(edit, QString::fromLatin1(text));
}

// Runs the dialog on schedule with act before OK (or Cancel); the result of Execute.
bool RunDialog(TSchedule& schedule, const std::function<void(QWidget&)>& act,
               const char* button = "OKBtn") {
  // The fixed date keeps the expected weekday the same on whatever day the tests run.
  TScheduleDialog dialog(nullptr, [] { return kToday; });
  // Has to be set up before Execute, which blocks until a button closes the dialog.
  const TModalAnswer answer([&](QWidget& d) {
    act(d);
    Child<QPushButton>(d, button)->click();
  });
  return dialog.Execute(schedule);
}

TEST(ScheduleDialogTest, TheControlsShowTheScheduleAndChangesReachIt) {
  const TSchedule weeklyDiff = Schedule(2, TSchedMode::smDiff, 3, 2);
  const struct {
    const char* what;
    TSchedule start;
    std::function<void(QWidget&)> act;
    int stepMode, numZyk, aktZyk, lastZyk, fullZyk;
    TSchedMode mode;
  } cases[] = {
      {"a paired daily schedule written back unchanged but for its full-backup day",
       Schedule(1, TSchedMode::smIncr2, 14, 2, 5, 3),
       [](QWidget& d) {
         // In this paired mode the field shows half of NumZyk: 14 appears as 7 and is stored as 14
         // again.
         EXPECT_EQ(Child<QLineEdit>(d, "reZyklus")->text(), "7");
         auto* current = Child<QLineEdit>(d, "reAktZyk");
         EXPECT_FALSE(current->isEnabled());
         EXPECT_EQ(current->text(), QString::number(kThursday));
         EXPECT_TRUE(Radio(d, "2x As defined in task + Incremental")->isChecked());
         EXPECT_TRUE(Child<QGroupBox>(d, "gbFull")->isVisible());
         Radio(d, "Immediately")->setChecked(false);
         Child<QRadioButton>(d, "rbSched")->setChecked(true);
         // Index 6 is day 7, so the caption below must name that day and FullZyk must come back as
         // 6.
         Child<QComboBox>(d, "cbFull")->setCurrentIndex(6);
         EXPECT_EQ(Child<QRadioButton>(d, "rbSched")->text(),
                   "On next " + LongDayName(7, QLocale()));
       },
       1, 14, kThursday, 3, 6, TSchedMode::smIncr2},
      {"weekly to daily, started on the next weekday", weeklyDiff,
       [](QWidget& d) {
         Radio(d, "Daily")->click();
         EXPECT_EQ(Child<QLineEdit>(d, "reZyklus")->text(), "7");
         EXPECT_FALSE(Child<QLineEdit>(d, "reAktZyk")->isEnabled());
         EXPECT_TRUE(Child<QGroupBox>(d, "gbStart")->isVisible());
         Child<QRadioButton>(d, "rbSched")->click();
       },
       1, 7, kThursday, kCycleReset, 0, TSchedMode::smDiff},
      {"weekly to daily, started immediately", weeklyDiff,
       [](QWidget& d) { Radio(d, "Daily")->click(); }, 1, 7, kThursday, 0, 0, TSchedMode::smDiff},
      // The current step is taken from its field while that is enabled, also in a
      // weekly cycle of whole weeks.
      {"weekly current step typed", weeklyDiff,
       [](QWidget& d) {
         // The steps go first: a key typed there runs ShowView, which writes the view's current
         // step into reAktZyk and would overwrite the 9.
         TypeInto(d, "reZyklus", "28");
         TypeInto(d, "reAktZyk", "9");
       },
       2, 28, 9, 5, 0, TSchedMode::smDiff},
      {"steps of a paired mode typed", weeklyDiff,
       [](QWidget& d) {
         Radio(d, "2x As defined in task + Differential")->click();
         EXPECT_EQ(Child<QLineEdit>(d, "reZyklus")->text(), "7");
         Radio(d, "Weekly")->click();  // the same recurrence again changes nothing
         EXPECT_EQ(Child<QLineEdit>(d, "reZyklus")->text(), "7");
         // Counts pairs here too, so the 5 typed is stored as NumZyk 10.
         TypeInto(d, "reZyklus", "5");
         EXPECT_TRUE(Child<QLineEdit>(d, "reAktZyk")->isEnabled());
       },
       2, 10, 1, 5, 0, TSchedMode::smDiff2},
      {"none", weeklyDiff,
       [](QWidget& d) {
         // Choosing no recurrence locks mode and steps; NumZyk keeps its 3 while the mode falls
         // back to smNormal.
         Radio(d, "None")->click();
         EXPECT_FALSE(Child<QGroupBox>(d, "rgMode")->isEnabled());
         EXPECT_FALSE(Child<QLineEdit>(d, "reZyklus")->isEnabled());
       },
       0, 3, kThursday, kCycleReset, 0, TSchedMode::smNormal},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TSchedule schedule = c.start;
    // Stops the test when OK wasn't reached, since the schedule would then still hold its start
    // values and the comparisons would mean nothing.
    ASSERT_TRUE(RunDialog(schedule, c.act));
    EXPECT_EQ(schedule.StepMode, c.stepMode);
    EXPECT_EQ(schedule.NumZyk, c.numZyk);
    EXPECT_EQ(schedule.AktZyk, c.aktZyk);
    EXPECT_EQ(schedule.LastZyk, c.lastZyk);
    EXPECT_EQ(schedule.FullZyk, c.fullZyk);
    EXPECT_EQ(schedule.SchedMode, c.mode);
  }
}

TEST(ScheduleDialogTest, CancelChangesNothing) {
  TSchedule schedule;
  schedule.StepMode = 3;
  schedule.NumZyk = 4;
  schedule.AktZyk = 2;
  const TSchedule before = schedule;
  // The click on Daily changes the dialog's own view first, so the comparison shows that nothing
  // of it leaks into the caller's schedule.
  EXPECT_FALSE(RunDialog(
      schedule, [](QWidget& d) { Radio(d, "Daily")->click(); }, "CancelBtn"));
  EXPECT_EQ(schedule, before);
}

}  // namespace
