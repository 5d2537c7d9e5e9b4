#include "task/date_time_writer.h"

#include "foundation/date_format.h"

namespace {

bool IsAsciiLetter(QChar c) {
  const char16_t u = c.unicode();
  return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

// The widest run of a numeric field the locale writes as a number (a longer run of
// "d" or "M" writes names).
int NumericWidth(char16_t letter) {
  switch (letter) {
    case u'd':
    case u'M':
    case u'h':
    case u'H':
    case u'm':
    case u's':
      return 2;
    default:
      return 0;
  }
}

// Appends value with at least width digits.
void AppendNumber(QString& out, int value, int width) {
  char16_t digits[12];
  int n = 0;
  do {
    digits[n++] = static_cast<char16_t>(u'0' + value % 10);
    value /= 10;
  } while (value > 0);
  for (int i = n; i < width; ++i) out += u'0';
  while (n > 0) out += QChar(digits[--n]);
}

}  // namespace

QString LocaleDateFormat(const QLocale& locale) {
  QString format = locale.dateFormat(QLocale::ShortFormat);
  if (!format.contains(QStringLiteral("yyyy")))
    format.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
  return format;
}

QString LocaleTimeFormat(const QLocale& locale) {
  QString format = locale.timeFormat(QLocale::LongFormat);
  format.remove(u't');
  return format.trimmed();
}

TDateTimeWriter::TDateTimeWriter(const QLocale& locale)
    : m_locale(locale),
      m_dateFormat(LocaleDateFormat(locale)),
      m_timeFormat(LocaleTimeFormat(locale)) {
  bool dateHalfDays = false;
  m_datePieces = Compile(m_dateFormat, locale, dateHalfDays);
  // A date format that names the half of the day is left to the locale.
  if (dateHalfDays) m_datePieces.clear();
  m_timePieces = Compile(m_timeFormat, locale, m_halfDays);
}

std::vector<TDateTimeWriter::TPiece> TDateTimeWriter::Compile(const QString& format,
                                                              const QLocale& locale,
                                                              bool& halfDays) {
  halfDays = false;
  if (locale.zeroDigit() != QStringLiteral("0")) return {};
  std::vector<TPiece> pieces;
  qsizetype i = 0;
  while (i < format.size()) {
    const QChar c = format[i];
    if (c == u'\'') return {};
    if (IsAsciiLetter(c)) {
      if (!CompileField(format, locale, i, pieces, halfDays)) return {};
      continue;
    }
    if (pieces.empty() || pieces.back().Letter != 0) pieces.push_back({});
    pieces.back().Text += c;
    ++i;
  }
  return pieces;
}

bool TDateTimeWriter::CompileField(const QString& format, const QLocale& locale, qsizetype& i,
                                   std::vector<TPiece>& pieces, bool& halfDays) {
  const QChar c = format[i];
  qsizetype run = 1;
  while (i + run < format.size() && format[i + run] == c) ++run;
  const char16_t letter = c.unicode();
  if (letter == u'a' || letter == u'A') {
    // "AP" and "A" write the half of the day upper-case, "ap" and "a" lower-case.
    const bool upper = letter == u'A';
    const qsizetype used = i + 1 < format.size() && format[i + 1] == (upper ? u'P' : u'p') ? 2 : 1;
    pieces.push_back({u'a', 0, upper ? locale.amText().toUpper() : locale.amText().toLower(),
                      upper ? locale.pmText().toUpper() : locale.pmText().toLower()});
    halfDays = true;
    i += used;
    return true;
  }
  if (letter == u'y') {
    // "yyyy" and "yy"; a lone "y" is no field.
    if (run != 4 && run != 2) return false;
    pieces.push_back({letter, static_cast<int>(run), {}, {}});
    i += run;
    return true;
  }
  const int widest = NumericWidth(letter);
  if (widest == 0) return false;
  // A longer run reads as several fields, as the locale reads it; "ddd" and "MMM"
  // and longer name days and months.
  if ((letter == u'd' || letter == u'M') && run > widest) return false;
  while (run > 0) {
    const int width = static_cast<int>(qMin<qsizetype>(run, widest));
    pieces.push_back({letter, width, {}, {}});
    run -= width;
    i += width;
  }
  return true;
}

void TDateTimeWriter::AppendPieces(const std::vector<TPiece>& pieces, QDate date, QTime time,
                                   QString& out) const {
  for (const TPiece& piece : pieces) {
    switch (piece.Letter) {
      case 0:
        out += piece.Text;
        break;
      case u'a':
        out += time.hour() < 12 ? piece.Text : piece.Pm;
        break;
      case u'y':
        AppendNumber(out, piece.Width == 4 ? date.year() : date.year() % 100, piece.Width);
        break;
      case u'M':
        AppendNumber(out, date.month(), piece.Width);
        break;
      case u'd':
        AppendNumber(out, date.day(), piece.Width);
        break;
      case u'h': {
        int hour = time.hour();
        if (m_halfDays) hour = hour % 12 == 0 ? 12 : hour % 12;
        AppendNumber(out, hour, piece.Width);
        break;
      }
      case u'H':
        AppendNumber(out, time.hour(), piece.Width);
        break;
      case u'm':
        AppendNumber(out, time.minute(), piece.Width);
        break;
      default:
        AppendNumber(out, time.second(), piece.Width);
        break;
    }
  }
}

void TDateTimeWriter::AppendDate(QDate date, QString& out) {
  // Years of other than four digits are written as the locale writes them.
  if (!m_datePieces.empty() && date.year() >= 1000 && date.year() <= 9999) {
    AppendPieces(m_datePieces, date, {}, out);
    return;
  }
  if (date != m_lastDate || m_lastDateText.isNull()) {
    m_lastDate = date;
    m_lastDateText = m_locale.toString(date, m_dateFormat);
  }
  out += m_lastDateText;
}

void TDateTimeWriter::AppendTime(QTime time, QString& out) {
  if (m_timePieces.empty())
    out += m_locale.toString(time, m_timeFormat);
  else
    AppendPieces(m_timePieces, {}, time, out);
}

void TDateTimeWriter::Append(TDateTime value, QString& out) {
  const QDate date = DateOf(value);
  const QTime time = TimeOf(value);
  // A time written from pieces shows no part of a second: the files of one second (a
  // folder written at once) share their text, which is written once.
  const int second = time.isValid() ? time.msecsSinceStartOfDay() / 1000 : -1;
  const bool kept = !m_timePieces.empty();
  if (kept && date == m_lastStampDate && second == m_lastStampSecond && !m_lastStamp.isNull()) {
    out += m_lastStamp;
    return;
  }
  const qsizetype start = out.size();
  AppendDate(date, out);
  out += u' ';
  AppendTime(time, out);
  if (!kept) return;
  m_lastStampDate = date;
  m_lastStampSecond = second;
  m_lastStamp.resize(0);  // its room kept for the next text
  m_lastStamp += QStringView(out).mid(start);
}
