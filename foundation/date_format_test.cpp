/*
 * Checks both directions of the date-time code: pattern output in the C locale, so that day and
 * month names don't depend on the machine, and the split into day number and milliseconds with its
 * way back. The cases lean on the borders, such as the 12-hour clock and values before day zero.
 */
#include "foundation/date_format.h"

#include <gtest/gtest.h>

#include "platform/testing/qt_printers.h"

namespace {

const QLocale kC(QLocale::C);

TEST(DateFormat, FormatsPatternLetters) {
  const TDateTime morning = ToDateTime(QDate(2026, 12, 14), QTime(8, 5, 9, 7));
  const TDateTime evening = ToDateTime(QDate(2026, 3, 1), QTime(20, 5));
  // Hour 0 must print as 12 on the 12-hour clock, since 0 % 12 is 0.
  const TDateTime midnight = ToDateTime(QDate(2026, 3, 1), QTime(0, 30));
  struct TCase {
    const char* pattern;
    TDateTime dt;
    const char* text;
  };
  const TCase cases[] = {
      {"yyyy-mm-dd hh:nn:ss", morning, "2026-12-14 08:05:09"},
      {"d.m.yy h:n:s z", morning, "14.12.26 8:5:9 7"},
      {"hh:mm zzz", morning, "08:05 007"},  // "m" after an hour is minutes
      {"MM/dd/YYYY", morning, "12/14/2026"},
      {"hh:nn am/pm", evening, "08:05 pm"},
      {"h:nn AM/PM", midnight, "12:30 AM"},
      {"h a/p", morning, "8 a"},
      {"ddd dddd, mmm mmmm", morning, "Mon Monday, Dec December"},
      {"'yyyy' \"hh\" yyyy", morning, "yyyy hh 2026"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FormatDateTime(c.pattern, c.dt, kC), QString::fromUtf8(c.text)) << c.pattern;
}

TEST(DateFormat, DayNumbersAndParts) {
  EXPECT_EQ(DayNumber(0), 693594);
  EXPECT_EQ(DayNumber(ToDateTime(QDate(1900, 1, 1))), 693596);
  EXPECT_EQ(DayNumber(ToDateTime(QDate(1, 1, 1))), 1);

  const TDateTime dt = ToDateTime(QDate(2026, 12, 14), QTime(23, 59, 59, 999));
  EXPECT_EQ(MSecsOfDay(dt), 86399999);
  EXPECT_EQ(DayNumberToDateTime(DayNumber(dt), MSecsOfDay(dt)), dt);
  EXPECT_EQ(DayOfTheWeek(dt), 1);

  // Negative values count the time forward from their day.
  EXPECT_EQ(DateOf(-1.25), QDate(1899, 12, 29));
  EXPECT_EQ(TimeOf(-1.25), QTime(6, 0));
  // Split gives day -1 and 21600000 ms; the way back subtracts the fraction, -1 - 0.25.
  EXPECT_EQ(DayNumberToDateTime(DayNumber(-1.25), MSecsOfDay(-1.25)), -1.25);

  // A time that rounds up to midnight belongs to the next day.
  EXPECT_EQ(DateOf(1.9999999999), QDate(1900, 1, 1));
  // 1.9999999999 days round to 172800000 ms, exactly two whole days.
  EXPECT_EQ(MSecsOfDay(1.9999999999), 0);
}

}  // namespace
