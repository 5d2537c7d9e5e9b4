/*
 * Converts between date-time numbers, whose whole part counts days and whose fraction is the time
 * of day, and text in a locale. Writing uses the formats of the date-time writer; reading tries
 * those same formats first and then more general ones. The public readers parse into local
 * variables and assign the result only on success, which keeps the caller's value intact on
 * failure.
 */
#include "task/date_texts.h"

#include <QStringList>

#include "foundation/date_format.h"
#include "foundation/file_time.h"
#include "task/date_time_writer.h"

namespace {

constexpr qint64 kMsPerDay = 86400000;

// Tries the format with the four-digit year that DateToText writes, then the locale's own short
// format, and ISO last. The date is overwritten even when nothing matches, so callers must go by
// the result.
bool ParseDate(const QString& text, const QLocale& locale, QDate& date) {
  const QString trimmed = text.trimmed();
  for (const QString& format :
       {LocaleDateFormat(locale), locale.dateFormat(QLocale::ShortFormat)}) {
    date = locale.toDate(trimmed, format);
    if (date.isValid()) return true;
  }
  date = QDate::fromString(trimmed, Qt::ISODate);
  return date.isValid();
}

bool ParseTime(const QString& text, const QLocale& locale, QTime& time) {
  const QString trimmed = text.trimmed();
  for (const QString& format :
       {LocaleTimeFormat(locale), locale.timeFormat(QLocale::ShortFormat)}) {
    time = locale.toTime(trimmed, format);
    if (time.isValid()) return true;
  }
  // Last come plain 24-hour times, with or without seconds, whatever clock the locale uses.
  for (const QString& format : {QStringLiteral("H:mm:ss"), QStringLiteral("H:mm")}) {
    time = QTime::fromString(trimmed, format);
    if (time.isValid()) return true;
  }
  return false;
}

}  // namespace

// UTC has no daylight-saving gap, so every stored clock time exists and stays as it is.
QDateTime DateTimeToQt(TDateTime value) { return QDateTime(DateOf(value), TimeOf(value), Qt::UTC); }

TDateTime QtToDateTime(const QDateTime& value) { return ToDateTime(value.date(), value.time()); }

TDateTime NowDateTime() { return CurrentLocalDateTime(); }

QString DateToText(TDateTime value, const QLocale& locale) {
  return locale.toString(DateTimeToQt(value).date(), LocaleDateFormat(locale));
}

QString TimeToText(TDateTime value, const QLocale& locale) {
  return locale.toString(DateTimeToQt(value).time(), LocaleTimeFormat(locale));
}

// TextToDateTime looks for this blank when it separates the two parts again.
QString DateTimeToText(TDateTime value, const QLocale& locale) {
  return DateToText(value, locale) + u' ' + TimeToText(value, locale);
}

bool TextToDate(const QString& text, TDateTime& value, const QLocale& locale) {
  QDate date;
  if (!ParseDate(text, locale, date)) return false;
  value = ToDateTime(date);
  return true;
}

bool TextToTime(const QString& text, TDateTime& value, const QLocale& locale) {
  QTime time;
  if (!ParseTime(text, locale, time)) return false;
  // The cast keeps the division from being done in integers, which would give 0 for every time:
  // 06:00 is 21600000 / 86400000 = 0.25.
  value = static_cast<double>(time.msecsSinceStartOfDay()) / kMsPerDay;
  return true;
}

bool TextToDateTime(const QString& text, TDateTime& value, const QLocale& locale) {
  const QString trimmed = text.trimmed();
  const QDateTime iso = QDateTime::fromString(trimmed, Qt::ISODate);
  if (iso.isValid()) {
    value = QtToDateTime(iso);
    return true;
  }
  // The date and the time are separated by the last blank that leaves a date in front.
  for (qsizetype blank = trimmed.indexOf(u' '); blank > 0;
       blank = trimmed.indexOf(u' ', blank + 1)) {
    QDate date;
    QTime time;
    // Blanks are tried from the left and the first split with two readable halves wins. A format
    // may contain blanks itself, as in "9. 12. 2031 19:30:07", so a failed split only moves on to
    // the next blank.
    if (ParseDate(trimmed.left(blank), locale, date) &&
        ParseTime(trimmed.mid(blank + 1), locale, time)) {
      value = ToDateTime(date, time);
      return true;
    }
  }
  // Without a readable time the whole text must be a date, and the value is that day at midnight.
  QDate date;
  if (!ParseDate(trimmed, locale, date)) return false;
  value = ToDateTime(date);
  return true;
}
