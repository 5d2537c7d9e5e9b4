/*
 * Checks that texts written in a locale read back to the same value, that ISO texts read in each
 * tested locale, and that unreadable texts are refused. The last test pins the numbers themselves
 * to known calendar days.
 */
#include "task/date_texts.h"

#include <gtest/gtest.h>

#include "platform/testing/qt_printers.h"

namespace {

TEST(DateTexts, RoundTripInEveryLocaleAndIsoFallback) {
  const TDateTime date = QtToDateTime(QDateTime(QDate(2031, 12, 9), QTime(0, 0), Qt::UTC));
  // This is 19:30:07, the same time as in the ISO text below.
  const TDateTime time = 19.5 / 24 + 7.0 / 86400;
  for (const char* name :
       {"C", "en_US", "en_GB", "de_DE", "fr_FR", "ja_JP", "ar_EG", "fa_IR", "hi_IN", "zh_CN"}) {
    const QLocale locale(QString::fromLatin1(name));
    TDateTime value = -1;
    ASSERT_TRUE(TextToDate(DateToText(date, locale), value, locale))
        << name << " " << DateToText(date, locale).toStdString();
    EXPECT_EQ(value, date) << name;
    ASSERT_TRUE(TextToTime(TimeToText(time, locale), value, locale))
        << name << " " << TimeToText(time, locale).toStdString();
    // A billionth of a day is under 0.1 ms, which allows for rounding but not for a lost second.
    EXPECT_NEAR(value, time, 1e-9) << name;
    ASSERT_TRUE(TextToDateTime(DateTimeToText(date + time, locale), value, locale)) << name;
    EXPECT_NEAR(value, date + time, 1e-9) << name;
    // A file written elsewhere in ISO form reads in every locale.
    ASSERT_TRUE(TextToDate("2031-12-09", value, locale)) << name;
    EXPECT_EQ(value, date);
    ASSERT_TRUE(TextToDateTime("2031-12-09 19:30:07", value, locale)) << name;
    EXPECT_NEAR(value, date + time, 1e-9);
  }
}

TEST(DateTexts, RejectsWhatIsNoDate) {
  // The 7 is a marker: it must survive every failed call up to the last check.
  TDateTime value = 7;
  const QLocale locale("de_DE");
  // Besides plain words, the list has well-formed dates that do not exist, such as 30 February and
  // month 31.
  for (const char* text : {"", "yesterday", "2024-02-30", "31.31.2024", "25:00"}) {
    EXPECT_FALSE(TextToDate(text, value, locale)) << text;
    EXPECT_FALSE(TextToDateTime(text, value, locale)) << text;
  }
  EXPECT_FALSE(TextToTime("25:61", value, locale));
  EXPECT_EQ(value, 7);
}

TEST(DateTexts, CalendarValuesConvertWithoutZone) {
  // Day 0 is 30 December 1899, so 06:00 on the next day is 1.25.
  const QDateTime t(QDate(1899, 12, 31), QTime(6, 0), Qt::UTC);
  EXPECT_DOUBLE_EQ(QtToDateTime(t), 1.25);
  EXPECT_EQ(DateTimeToQt(1.25), t);
  EXPECT_EQ(DateTimeToQt(45000).date(), QDate(2023, 3, 15));
}

}  // namespace
