#include "foundation/date_format.h"

#include <cmath>

namespace {

// 1899-12-30; constant-initialised, so that date-times of other static values are right.
constexpr QDate kDayZero = QDate::fromJulianDay(2415019);

// The whole days and the milliseconds of the day of dt.
void Split(TDateTime dt, qint64& days, int& msecs) {
  if (dt >= 0) {
    const qint64 total = std::llround(dt * kMSecsPerDay);
    days = total / kMSecsPerDay;
    msecs = int(total % kMSecsPerDay);
    return;
  }
  days = qint64(std::trunc(dt));
  msecs = int(qMin<qint64>(std::llround((days - dt) * kMSecsPerDay), kMSecsPerDay - 1));
}

QString TwoDigits(int n) { return QString::number(n).rightJustified(2, u'0'); }

// Length of the run of letter (either case) at pattern[i].
qsizetype RunLength(const QString& pattern, qsizetype i) {
  qsizetype n = 1;
  while (i + n < pattern.size() && pattern[i + n].toLower() == pattern[i].toLower()) ++n;
  return n;
}

bool StartsAt(const QString& pattern, qsizetype i, QStringView token) {
  return QStringView(pattern).mid(i, token.size()).compare(token, Qt::CaseInsensitive) == 0;
}

// Whether the pattern, outside quoted text, asks for the 12-hour clock.
bool HasHalfDay(const QString& pattern) {
  QChar quote;
  for (qsizetype i = 0; i < pattern.size(); ++i) {
    const QChar c = pattern[i];
    if (!quote.isNull()) {
      if (c == quote) quote = QChar();
    } else if (c == u'\'' || c == u'"') {
      quote = c;
    } else if (StartsAt(pattern, i, u"am/pm") || StartsAt(pattern, i, u"a/p")) {
      return true;
    }
  }
  return false;
}

}  // namespace

QDate DateOf(TDateTime dt) {
  qint64 days;
  int msecs;
  Split(dt, days, msecs);
  return kDayZero.addDays(days);
}

QTime TimeOf(TDateTime dt) {
  qint64 days;
  int msecs;
  Split(dt, days, msecs);
  return QTime::fromMSecsSinceStartOfDay(msecs);
}

TDateTime ToDateTime(const QDate& date, const QTime& time) {
  const double days = double(kDayZero.daysTo(date));
  const double fraction = time.isValid() ? double(time.msecsSinceStartOfDay()) / kMSecsPerDay : 0;
  return days >= 0 ? days + fraction : days - fraction;
}

int DayOfTheWeek(TDateTime dt) { return DateOf(dt).dayOfWeek(); }

int DayNumber(TDateTime dt) {
  qint64 days;
  int msecs;
  Split(dt, days, msecs);
  return int(days + kDateDelta);
}

int MSecsOfDay(TDateTime dt) {
  qint64 days;
  int msecs;
  Split(dt, days, msecs);
  return msecs;
}

TDateTime DayNumberToDateTime(int dayNumber, int msecs) {
  const double days = double(dayNumber) - kDateDelta;
  const double fraction = double(msecs) / kMSecsPerDay;
  return days >= 0 ? days + fraction : days - fraction;
}

QString FormatDateTime(const QString& pattern, TDateTime dt, const QLocale& locale) {
  const QDate date = DateOf(dt);
  const QTime time = TimeOf(dt);
  const bool halfDay = HasHalfDay(pattern);
  int hour = time.hour();
  if (halfDay) hour = hour % 12 == 0 ? 12 : hour % 12;

  QString out;
  bool afterHour = false;  // "m" right after an hour means minutes
  qsizetype i = 0;
  while (i < pattern.size()) {
    const QChar c = pattern[i];
    const char16_t letter = c.toLower().unicode();
    if (c == u'\'' || c == u'"') {
      const qsizetype end = pattern.indexOf(c, i + 1);
      const qsizetype stop = end < 0 ? pattern.size() : end;
      out += QStringView(pattern).mid(i + 1, stop - i - 1);
      i = stop + 1;
      continue;
    }
    if (letter == u'a' && (StartsAt(pattern, i, u"am/pm") || StartsAt(pattern, i, u"a/p"))) {
      const bool full = StartsAt(pattern, i, u"am/pm");
      QString half = time.hour() < 12 ? QStringLiteral("am") : QStringLiteral("pm");
      if (!full) half.truncate(1);
      out += c.isUpper() ? half.toUpper() : half;
      i += full ? 5 : 3;
      continue;
    }
    const qsizetype n = RunLength(pattern, i);
    switch (letter) {
      case u'd':
        out += n == 1   ? QString::number(date.day())
               : n == 2 ? TwoDigits(date.day())
               : n == 3 ? locale.dayName(date.dayOfWeek(), QLocale::ShortFormat)
                        : locale.dayName(date.dayOfWeek(), QLocale::LongFormat);
        afterHour = false;
        break;
      case u'm':
        if (afterHour && n <= 2) {
          out += n == 1 ? QString::number(time.minute()) : TwoDigits(time.minute());
        } else {
          out += n == 1   ? QString::number(date.month())
                 : n == 2 ? TwoDigits(date.month())
                 : n == 3 ? locale.monthName(date.month(), QLocale::ShortFormat)
                          : locale.monthName(date.month(), QLocale::LongFormat);
        }
        afterHour = false;
        break;
      case u'y':
        out += n <= 2 ? TwoDigits(date.year() % 100)
                      : QString::number(date.year()).rightJustified(4, u'0');
        afterHour = false;
        break;
      case u'h':
        out += n == 1 ? QString::number(hour) : TwoDigits(hour);
        afterHour = true;
        break;
      case u'n':
        out += n == 1 ? QString::number(time.minute()) : TwoDigits(time.minute());
        afterHour = false;
        break;
      case u's':
        out += n == 1 ? QString::number(time.second()) : TwoDigits(time.second());
        afterHour = false;
        break;
      case u'z':
        out += n < 3 ? QString::number(time.msec())
                     : QString::number(time.msec()).rightJustified(3, u'0');
        afterHour = false;
        break;
      default:
        out += QStringView(pattern).mid(i, n);
        break;
    }
    i += n;
  }
  return out;
}
