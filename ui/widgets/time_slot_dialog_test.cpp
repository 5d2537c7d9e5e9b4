/*
 * Checks the dialog by filling it with Load, working its controls and reading the result from
 * Store or from the controls themselves. Only the cancel test enters the modal loop through
 * Execute. Controls are found by object name, so renaming one in the dialog breaks these tests.
 */
#include "ui/widgets/time_slot_dialog.h"

#include <gtest/gtest.h>

#include <QDateTimeEdit>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "foundation/program_state.h"
#include "task/date_texts.h"

namespace {

// Midnight of the given day as a TDateTime, the form in which TTimePeriod holds its dates.
TDateTime Day(int y, int m, int d) { return QtToDateTime(QDateTime(QDate(y, m, d), QTime(0, 0))); }

QDateTimeEdit* Picker(TTimeSlotDialog& d, const char* name) {
  return d.findChild<QDateTimeEdit*>(QLatin1String(name));
}

// The same dialog goes through all cases in turn, so each Load must also hide the fields of the
// case before it.
TEST(TimeSlotDialog, ModesOutsideTheDialogsShowAllAndEachModeShowsItsFields) {
  TTimeSlotDialog d;
  // isVisible is true only while the window itself is shown.
  d.show();
  // The mode loaded, the button it must check, and which of the three fields must then be visible.
  const struct {
    TTimeMode mode;
    const char* checked;
    bool from, to, days;
  } cases[] = {
      {TTimeMode::tmPrompt, "rbTmAll", false, false, false},
      {TTimeMode::tmUpdate, "rbTmAll", false, false, false},
      {TTimeMode::tmNewer, "rbTmNewer", true, false, false},
      {TTimeMode::tmOlder, "rbTmOlder", false, true, false},
      {TTimeMode::tmSpan, "rbTmSpan", true, true, false},
      {TTimeMode::tmToday, "rbTmToday", true, false, false},
      {TTimeMode::tmLastDays, "rbTmLastDays", false, false, true},
      {TTimeMode::tmPrevDays, "rbTmPrevDays", false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.checked);
    TTimePeriod slot;
    slot.Mode = c.mode;
    d.Load(slot);
    EXPECT_TRUE(d.findChild<QRadioButton*>(QLatin1String(c.checked))->isChecked());
    EXPECT_EQ(Picker(d, "FromDate")->isVisible(), c.from);
    EXPECT_EQ(Picker(d, "ToDate")->isVisible(), c.to);
    EXPECT_EQ(d.findChild<QWidget*>(QStringLiteral("reDays"))->isVisible(), c.days);
    TTimePeriod stored;
    d.Store(stored);
    // tmPrompt and tmUpdate have no button, so they come back as tmAll; the other modes come back
    // unchanged.
    EXPECT_EQ(stored.Mode, c.mode == TTimeMode::tmPrompt || c.mode == TTimeMode::tmUpdate
                               ? TTimeMode::tmAll
                               : c.mode);
  }
}

TEST(TimeSlotDialog, StoresWholeDatesAndTheTimeInWholeMinutes) {
  TTimeSlotDialog d;
  TTimePeriod slot;
  slot.Mode = TTimeMode::tmToday;
  slot.Dat1 = Day(2026, 3, 5);
  slot.Dat2 = Day(2026, 4, 1);
  slot.Days = 12;
  slot.TmRef = TTimeRef::trBoth;
  d.Load(slot);
  // In tmToday the timeChanged handler takes this into m_dayTime, from which Store reads. The 55
  // seconds must vanish, leaving 877 minutes.
  Picker(d, "FromDate")->setTime(QTime(14, 37, 55));
  TTimePeriod stored;
  d.Store(stored);
  EXPECT_DOUBLE_EQ(stored.DayTime, 877.0 / 1440.0);
  EXPECT_DOUBLE_EQ(stored.Dat1, Day(2026, 3, 5));
  EXPECT_DOUBLE_EQ(stored.Dat2, Day(2026, 4, 1));
  EXPECT_EQ(stored.Days, 12);
  EXPECT_EQ(stored.TmRef, TTimeRef::trBoth);
  EXPECT_EQ(stored.Mode, TTimeMode::tmToday);
}

TEST(TimeSlotDialog, DatesOfAPeriodFollowEachOther) {
  TTimeSlotDialog d;
  TTimePeriod slot;
  slot.Mode = TTimeMode::tmSpan;
  slot.Dat1 = Day(2026, 3, 5);
  slot.Dat2 = Day(2026, 3, 10);
  d.Load(slot);
  // The new start lies after the end of 10 March and must take the end along.
  Picker(d, "FromDate")->setDate(QDate(2026, 3, 20));
  EXPECT_EQ(Picker(d, "ToDate")->date(), QDate(2026, 3, 20));
  // Now the end moves before the start and must pull it back.
  Picker(d, "ToDate")->setDate(QDate(2026, 3, 1));
  EXPECT_EQ(Picker(d, "FromDate")->date(), QDate(2026, 3, 1));
  // A start before the end leaves the end alone.
  Picker(d, "FromDate")->setDate(QDate(2026, 2, 1));
  EXPECT_EQ(Picker(d, "ToDate")->date(), QDate(2026, 3, 1));
}

TEST(TimeSlotDialog, PickersShowThePicturesOfTheLocaleInDigits) {
  // A desktop whose locale writes month names: the pickers still show the program's
  // pictures, so that no English month name stands in a dialog of another language.
  QLocale::setDefault(QLocale::c());
  const struct {
    const char* date;
    const char* time;
    const char* dateText;
    const char* timeText;
  } cases[] = {
      {"dd.MM.yyyy", "HH:mm", "05.03.2026", "14:37"},
      {"MM/dd/yyyy", "hh:mm tt", "03/05/2026", "02:37 PM"},
  };
  for (const auto& c : cases) {
    // ArrangeFields reads the pictures from ProgramState, already in the constructor, so they are
    // set before the dialog is built.
    ProgramState().LocDatePicture = QString::fromLatin1(c.date);
    ProgramState().LocTimePicture = QString::fromLatin1(c.time);
    TTimeSlotDialog d;
    TTimePeriod slot;
    slot.Mode = TTimeMode::tmSpan;
    slot.Dat1 = Day(2026, 3, 5);
    slot.Dat2 = Day(2026, 3, 5);
    // 877 minutes, shown as 14:37 or, with the twelve-hour picture, as 02:37 PM.
    slot.DayTime = (14 * 60 + 37) / 1440.0;
    d.Load(slot);
    EXPECT_EQ(Picker(d, "FromDate")->text(), c.dateText);
    EXPECT_EQ(Picker(d, "ToDate")->text(), c.dateText);
    // A click, unlike setChecked, emits idClicked and so rearranges the fields. The picker showed
    // a date until now, so the time must come from m_dayTime.
    d.findChild<QRadioButton*>(QStringLiteral("rbTmToday"))->click();
    EXPECT_EQ(Picker(d, "FromDate")->text(), c.timeText);
  }
}

TEST(TimeSlotDialog, CancelGivesFalseAndOnlySwitchesTheSlotOff) {
  TTimeSlotDialog d;
  TTimePeriod slot;
  slot.Mode = TTimeMode::tmPrompt;
  slot.Days = 7;
  // Queued beforehand because Execute blocks; the timer fires once the modal loop runs.
  QTimer::singleShot(0, &d,
                     [&d] { d.findChild<QPushButton*>(QStringLiteral("CancelBtn"))->click(); });
  EXPECT_FALSE(d.Execute(slot));
  EXPECT_EQ(slot.Mode, TTimeMode::tmOff);
  // Cancel skips Store, so the days stay as they were.
  EXPECT_EQ(slot.Days, 7);
}

}  // namespace
