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

namespace {

// What the letters of a pattern stand for, for one date-time.
struct TFieldValues {
  QDate date;
  QTime time;
  int hour;  // on the 12-hour clock when the pattern asks for it
  const QLocale& locale;
};

QString Digits(int value, qsizetype n) {
  return n == 1 ? QString::number(value) : TwoDigits(value);
}

QString DayText(const TFieldValues& v, qsizetype n) {
  if (n <= 2) return Digits(v.date.day(), n);
  return v.locale.dayName(v.date.dayOfWeek(), n == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
}

QString MonthText(const TFieldValues& v, qsizetype n) {
  if (n <= 2) return Digits(v.date.month(), n);
  return v.locale.monthName(v.date.month(), n == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
}

// The text of a run of n pattern letters; a null string when the letter is no field.
// "m" right after an hour means minutes, else the month.
QString FieldText(char16_t letter, qsizetype n, const TFieldValues& v, bool afterHour) {
  switch (letter) {
    case u'd':
      return DayText(v, n);
    case u'm':
      return afterHour && n <= 2 ? Digits(v.time.minute(), n) : MonthText(v, n);
    case u'y':
      return n <= 2 ? TwoDigits(v.date.year() % 100)
                    : QString::number(v.date.year()).rightJustified(4, u'0');
    case u'h':
      return Digits(v.hour, n);
    case u'n':
      return Digits(v.time.minute(), n);
    case u's':
      return Digits(v.time.second(), n);
    case u'z':
      return n < 3 ? QString::number(v.time.msec())
                   : QString::number(v.time.msec()).rightJustified(3, u'0');
    default:
      return QString();
  }
}

// The am/pm or a/p marker at pattern[i], in the case of its first letter; its length in
// the pattern goes to length.
QString HalfDayText(const QString& pattern, qsizetype i, const QTime& time, qsizetype& length) {
  const bool full = StartsAt(pattern, i, u"am/pm");
  QString half = time.hour() < 12 ? QStringLiteral("am") : QStringLiteral("pm");
  if (!full) half.truncate(1);
  length = full ? 5 : 3;
  return pattern[i].isUpper() ? half.toUpper() : half;
}

}  // namespace

QString FormatDateTime(const QString& pattern, TDateTime dt, const QLocale& locale) {
  const QTime time = TimeOf(dt);
  int hour = time.hour();
  if (HasHalfDay(pattern)) hour = hour % 12 == 0 ? 12 : hour % 12;
  const TFieldValues values{DateOf(dt), time, hour, locale};

  QString out;
  bool afterHour = false;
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
      qsizetype length = 0;
      out += HalfDayText(pattern, i, time, length);
      i += length;
      continue;
    }
    const qsizetype n = RunLength(pattern, i);
    const QString field = FieldText(letter, n, values, afterHour);
    if (field.isNull()) {
      out += QStringView(pattern).mid(i, n);
    } else {
      out += field;
      afterHour = letter == u'h';
    }
    i += n;
  }
  return out;
}
