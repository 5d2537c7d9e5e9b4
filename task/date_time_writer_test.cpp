#include "task/date_time_writer.h"

#include <gtest/gtest.h>

#include "task/date_texts.h"

namespace {

// Date-times of many shapes, in an order that returns to earlier days: one- and
// two-digit fields, every hour (midnight and noon for the 12-hour clocks), years of
// fewer than four digits and the bounds of the calendar values files carry.
std::vector<TDateTime> SampleValues() {
  std::vector<TDateTime> values;
  const QDate days[] = {QDate(2031, 12, 9), QDate(1980, 1, 1),  QDate(2026, 7, 23),
                        QDate(999, 3, 4),   QDate(2031, 12, 9), QDate(9999, 12, 31),
                        QDate(1601, 1, 1),  QDate(2024, 2, 29)};
  for (const QDate& day : days)
    for (int hour = 0; hour < 24; ++hour)
      values.push_back(QtToDateTime(
          QDateTime(day, QTime(hour, (hour * 7) % 60, (hour * 13) % 60, hour * 41), Qt::UTC)));
  return values;
}

TEST(DateTimeWriter, WritesWhatTheLocaleWritesInEveryLocale) {
  const std::vector<TDateTime> values = SampleValues();
  for (const char* name : {"C",     "en_US", "en_GB", "en_AU", "de_DE", "fr_FR", "nl_NL", "sv_SE",
                           "hu_HU", "bg_BG", "ru_RU", "pt_BR", "es_MX", "ja_JP", "ko_KR", "zh_CN",
                           "zh_TW", "ar_EG", "fa_IR", "hi_IN", "ta_IN", "th_TH"}) {
    const QLocale locale(QString::fromLatin1(name));
    TDateTimeWriter writer(locale);
    for (const TDateTime value : values) {
      QString text = QStringLiteral("|");
      writer.Append(value, text);
      EXPECT_EQ(text, u'|' + DateTimeToText(value, locale))
          << name << " " << DateTimeToText(value, locale).toStdString();
    }
  }
}

// The writer keeps the text of the last second it wrote: the values of one second share
// it, and the next second, a minute later or another day of the same clock time, each
// get their own.
TEST(DateTimeWriter, ValuesOfOneSecondShareTheirTextAndNoOther) {
  const QDate day(2026, 3, 14);
  const QTime times[] = {QTime(13, 5, 9, 100), QTime(13, 5, 9, 999), QTime(13, 5, 10, 0),
                         QTime(13, 6, 10, 0),  QTime(13, 6, 10, 1),  QTime(1, 6, 10, 1)};
  for (const char* name : {"C", "en_US", "de_DE", "ja_JP"}) {
    const QLocale locale(QString::fromLatin1(name));
    TDateTimeWriter writer(locale);
    for (const QDate& date : {day, day, day.addDays(1)})
      for (const QTime& time : times) {
        const TDateTime value = QtToDateTime(QDateTime(date, time, Qt::UTC));
        QString text = QStringLiteral("|");
        writer.Append(value, text);
        EXPECT_EQ(text, u'|' + DateTimeToText(value, locale)) << name;
      }
  }
}

}  // namespace
