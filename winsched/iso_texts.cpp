/*
 * Converts date-times and second counts to and from ISO 8601 texts, and strips the quotes from
 * program paths. Reading a date takes six numbers off the front of a working copy with
 * ReadNextNumber and gives the remainder to ZoneOffset, whose result moves the value to local
 * time. No function keeps state between calls, and unreadable input yields zero, an empty text or
 * the text unchanged instead of an error.
 */
#include "winsched/iso_texts.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>
#include <algorithm>
#include <optional>

#include "foundation/date_format.h"

namespace {

QString TwoDigits(int n) { return QString::number(n).rightJustified(2, u'0'); }

// The offset in seconds of a zone suffix, or nullopt when rest is no zone.
std::optional<int> ZoneOffset(const QString& rest) {
  if (rest.compare(u"Z", Qt::CaseInsensitive) == 0) return 0;
  if (rest.size() < 3 || (rest[0] != u'+' && rest[0] != u'-')) return std::nullopt;
  QString digits = rest.mid(1);
  // Without colons "+05:30" and "+0530" are the same four digits.
  digits.remove(u':');
  if (digits.size() != 2 && digits.size() != 4) return std::nullopt;
  for (QChar c : digits)
    if (!c.isDigit()) return std::nullopt;
  const int hours = digits.left(2).toInt();
  const int minutes = digits.size() == 4 ? digits.mid(2).toInt() : 0;
  if (hours > 18 || minutes > 59) return std::nullopt;
  // "-05:30" gives 5 * 3600 + 30 * 60 = 19800, returned as -19800.
  const int secs = hours * 3600 + minutes * 60;
  return rest[0] == u'-' ? -secs : secs;
}

}  // namespace

QString DateTimeToIsoText(TDateTime value, bool withZone) {
  if (value < 1) return {};
  const QDate date = DateOf(value);
  const QTime time = TimeOf(value);
  QString text = QString::number(date.year()).rightJustified(4, u'0') + u'-' +
                 TwoDigits(date.month()) + u'-' + TwoDigits(date.day()) + u'T' +
                 TwoDigits(time.hour()) + u':' + TwoDigits(time.minute()) + u':' +
                 TwoDigits(time.second());
  if (!withZone) return text;
  const int offset =
      QDateTime(date, QTime(time.hour(), time.minute(), time.second())).offsetFromUtc();
  if (offset == 0) return text + u'Z';
  // The sign is written separately so that the divisions work on a positive number: -19800 becomes
  // "-", 05 and 30.
  const int abs = offset < 0 ? -offset : offset;
  return text + (offset < 0 ? u'-' : u'+') + TwoDigits(abs / 3600) + u':' +
         TwoDigits(abs % 3600 / 60);
}

std::uint16_t ReadNextNumber(QString& text) {
  qsizetype start = 0;
  while (start < text.size() && !text[start].isDigit()) ++start;
  qsizetype end = start;
  while (end < text.size() && text[end].isDigit() && text[end].unicode() < 128) ++end;
  bool ok = false;
  const uint n = text.mid(start, end - start).toUInt(&ok);
  // The run is cut away even when its number did not fit, so the next call continues behind it.
  text.remove(0, end);
  return ok && n <= 0xFFFF ? static_cast<std::uint16_t>(n) : 0;
}

TIsoDateTime IsoTextToDateTime(const QString& text) {
  if (text.isEmpty()) return {};
  QString rest = text;
  int parts[6];
  // Missing numbers read as 0: a text with only a date means midnight, while a missing month or
  // day makes the date invalid.
  for (int& p : parts) p = ReadNextNumber(rest);
  const QDate date(parts[0], parts[1], parts[2]);
  const QTime time(parts[3], parts[4], parts[5]);
  if (!date.isValid() || !time.isValid()) return {};
  TIsoDateTime result{ToDateTime(date, time), !rest.isEmpty()};
  if (const auto offset = ZoneOffset(rest.trimmed())) {
    const QDateTime instant(date, time, QTimeZone(*offset));
    // The conversion can change the date too: 23:30Z on 1 March is 00:30 on 2 March at +01:00.
    const QDateTime local = instant.toLocalTime();
    result.value = ToDateTime(local.date(), local.time());
  }
  return result;
}

QString DateTimeToDisplayText(TDateTime value) {
  if (value < ToDateTime(QDate(2000, 1, 1))) return {};
  return QLocale().toString(QDateTime(DateOf(value), TimeOf(value)), QLocale::ShortFormat);
}

QString SecondsToIsoDuration(std::uint64_t secs) {
  if (secs == 0) return {};
  QString text = QStringLiteral("P");
  if (secs >= 86400) text += QString::number(secs / 86400) + u'D';
  const std::uint64_t rest = secs % 86400;
  // Whole days end without a "T": 172800 is "P2D".
  if (rest == 0) return text;
  text += u'T';
  if (rest / 3600) text += QString::number(rest / 3600) + u'H';
  if (rest % 3600 / 60) text += QString::number(rest % 3600 / 60) + u'M';
  if (rest % 60) text += QString::number(rest % 60) + u'S';
  return text;
}

std::uint32_t IsoDurationToSeconds(const QString& text) {
  if (!text.startsWith(u'P', Qt::CaseInsensitive)) return 0;
  std::uint64_t total = 0;
  bool timePart = false;
  std::uint64_t number = 0;
  for (qsizetype i = 1; i < text.size(); ++i) {
    const QChar c = text[i].toUpper();
    if (c.isDigit() && c.unicode() < 128) {
      // Capped at each digit, so a long run cannot overflow, and the product with the largest unit
      // still fits 64 bits.
      number = std::min<std::uint64_t>(number * 10 + (c.unicode() - u'0'), 0xFFFFFFFFu);
      continue;
    }
    // Stays 0 for "T", for unknown letters and for units on the wrong side of "T", so an "M"
    // before it adds nothing.
    std::uint64_t unit = 0;
    if (c == u'T')
      timePart = true;
    else if (!timePart && c == u'W')
      unit = 7 * 86400;
    else if (!timePart && c == u'D')
      unit = 86400;
    else if (timePart && c == u'H')
      unit = 3600;
    else if (timePart && c == u'M')
      unit = 60;
    else if (timePart && c == u'S')
      unit = 1;
    total = std::min<std::uint64_t>(total + number * unit, 0xFFFFFFFFu);
    // Otherwise the next digits would be appended to this number. In "P1DT12H" the sum is 86400 +
    // 12 * 3600 = 129600.
    number = 0;
  }
  return static_cast<std::uint32_t>(total);
}

QString DequoteProgramPath(const QString& text) {
  // A lone quote both starts and ends the text; the size check returns it unchanged.
  if (text.size() < 2 || !text.startsWith(u'"') || !text.endsWith(u'"')) return text;
  const QString inner = text.mid(1, text.size() - 2);
  // Doubled quotes stand for one; a lone inner quote is kept as it is.
  QString result;
  for (qsizetype i = 0; i < inner.size(); ++i) {
    result += inner[i];
    // Skips the second quote of a pair, so four in a row become two.
    if (inner[i] == u'"' && i + 1 < inner.size() && inner[i + 1] == u'"') ++i;
  }
  return result;
}
