/*
 * Turns the raw bytes of a directory listing into entries with name, size, folder flag and UTC
 * time, and converts those times for the file lists. ParseFtpListing cuts the listing into lines
 * and hands each to the parser for machine-readable facts or, in turn, to those for Unix and DOS
 * style lines. A parser answers false for a line it does not recognise, and that line is dropped
 * without an error. Names are cut out as bytes and go through the caller's decode function, so the
 * encoding is decided outside.
 */
#include "engine/net/ftp_list.h"

#include <QRegularExpression>

#include "foundation/date_format.h"
#include "foundation/path_utils.h"

const TFtpFileInfo* TFtpItemList::Find(const QString& name) const {
  const qsizetype i = IndexOf(name);
  return i < 0 ? nullptr : Info(i);
}

// An invalid time becomes 0, which callers recognise as "no time" by testing for values below 1.0.
TDateTime FtpLocalDateTime(const QDateTime& utc) {
  if (!utc.isValid()) return 0;
  const QDateTime local = utc.toLocalTime();
  return ToDateTime(local.date(), local.time());
}

TDateTime FtpGmtDateTime(const QDateTime& utc) {
  if (!utc.isValid()) return 0;
  const QDateTime u = utc.toUTC();
  return ToDateTime(u.date(), u.time());
}

namespace {

// Listed names are later put into commands and used as single path parts: a slash would lead into
// another folder, and a line break would end the command early.
bool SafeName(const QString& name) {
  return !name.isEmpty() && IsNotDotDir(name) && !name.contains(u'/') && !name.contains(u'\r') &&
         !name.contains(u'\n') && !name.contains(QChar(0));
}

// The digits of text as a number; -1 when text holds anything else.
int Digits(QByteArrayView text) {
  // There is no overflow check, so callers pass short pieces, four digits at most. Empty text
  // gives 0.
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

QDateTime ParseFactTime(QByteArrayView value) {
  // YYYYMMDDHHMMSS[.sss], always UTC; read in place, as every listed item has one.
  if (value.size() < 14) return {};
  const QDate date(Digits(value.first(4)), Digits(value.sliced(4, 2)), Digits(value.sliced(6, 2)));
  const int hour = Digits(value.sliced(8, 2)), minute = Digits(value.sliced(10, 2));
  const int second = Digits(value.sliced(12, 2));
  int ms = 0;
  // Needs at least one character after the dot, and digits past the third are cut off.
  if (value.size() > 15 && value[14] == '.') {
    const QByteArrayView fraction = value.sliced(15, std::min<qsizetype>(3, value.size() - 15));
    ms = std::max(Digits(fraction), 0);
    // Scales a short fraction to milliseconds: ".5" is read as 5 and becomes 500, ".25" becomes
    // 250.
    for (qsizetype i = fraction.size(); i < 3; ++i) ms *= 10;
  }
  const QTime time(hour, minute, second, ms);
  if (!date.isValid() || !time.isValid()) return {};
  return QDateTime(date, time, Qt::UTC);
}

bool ParseMlsd(QByteArrayView raw, const std::function<QString(const QByteArray&)>& decode,
               TFtpListEntry& entry) {
  // The facts are looked at where they lie: a listing of thousands of items costs no
  // copies of them.
  const qsizetype space = raw.indexOf(' ');
  if (space < 0) return false;
  // Everything after the first blank is the name, so blanks, semicolons and equals signs in it
  // survive. In "type=file;size=120; a b.txt" the name is "a b.txt".
  const QByteArrayView name = raw.sliced(space + 1);
  QByteArrayView type;
  QByteArrayView facts = raw.first(space);
  while (!facts.isEmpty()) {
    qsizetype end = facts.indexOf(';');
    if (end < 0) end = facts.size();
    const QByteArrayView fact = facts.first(end);
    // The min keeps the slice within bounds when the last fact has no closing semicolon.
    facts = facts.sliced(std::min(end + 1, facts.size()));
    const qsizetype eq = fact.indexOf('=');
    if (eq < 0) continue;
    const QByteArrayView key = fact.first(eq);
    const QByteArrayView value = fact.sliced(eq + 1);
    if (key.compare("type", Qt::CaseInsensitive) == 0) {
      type = value;
    } else if (key.compare("size", Qt::CaseInsensitive) == 0 ||
               key.compare("sizd", Qt::CaseInsensitive) == 0) {
      entry.size = value.trimmed().toLongLong();
    } else if (key.compare("modify", Qt::CaseInsensitive) == 0) {
      entry.modified = ParseFactTime(value);
    }
  }
  // These are the listed folder itself and its parent, not items in it. The entry may be partly
  // filled by now, so the caller must discard it on false.
  if (type.compare("cdir", Qt::CaseInsensitive) == 0 ||
      type.compare("pdir", Qt::CaseInsensitive) == 0)
    return false;
  // Any other type, or none at all, counts as a file.
  entry.isDir = type.compare("dir", Qt::CaseInsensitive) == 0;
  // fromRawData does not copy: the array points into the listing and is valid only while that
  // lives, so decode must not keep it.
  entry.name = decode(QByteArray::fromRawData(name.data(), name.size()));
  return true;
}

int MonthNumber(const QString& name) {
  static const QStringList months = {u"jan"_qs, u"feb"_qs, u"mar"_qs, u"apr"_qs,
                                     u"may"_qs, u"jun"_qs, u"jul"_qs, u"aug"_qs,
                                     u"sep"_qs, u"oct"_qs, u"nov"_qs, u"dec"_qs};
  // An unknown name gives index -1 and so 0, which ParseUnix takes as "not a Unix line".
  return static_cast<int>(months.indexOf(name.toLower())) + 1;
}

bool ParseUnix(QByteArrayView raw, const std::function<QString(const QByteArray&)>& decode,
               const QDateTime& now, TFtpListEntry& entry) {
  // type and permissions, links, owner, [group,] size, month, day, time or year, name
  static const QRegularExpression re(
      QStringLiteral("^([-dlbcps])\\S{9,}\\s+\\d+\\s+\\S+\\s+(?:\\S+\\s+)?(\\d+)\\s+([A-Za-z]{3})"
                     "\\s+(\\d{1,2})\\s+"
                     "(?:(\\d{1,2}):(\\d{2})|(\\d{4}))\\s"));
  // The head is ASCII; the name keeps its bytes.
  const QString text = QString::fromLatin1(raw);
  const auto m = re.match(text);
  if (!m.hasMatch()) return false;
  const int month = MonthNumber(m.captured(3));
  if (month == 0) return false;
  const int day = m.captured(4).toInt();
  // Latin-1 makes one character of each byte, so the match's end is also the byte offset of the
  // name. Decoding as UTF-8 before matching would break that.
  QByteArray name = raw.sliced(m.capturedEnd(0)).toByteArray();
  const QChar kind = m.captured(1).at(0);
  // A link is shown as "name -> target"; only the part before the arrow is its name. It is listed
  // as a file, since only kind 'd' sets isDir.
  if (kind == u'l') {
    const qsizetype arrow = name.indexOf(" -> ");
    if (arrow >= 0) name.truncate(arrow);
  }
  entry.name = decode(name);
  entry.isDir = kind == u'd';
  entry.size = m.captured(2).toLongLong();
  QDateTime local;
  if (!m.captured(7).isEmpty()) {
    // A year ("2023") in place of the time.
    const int year = m.captured(7).toInt();
    local = QDateTime(QDate(year, month, day), QTime(0, 0), Qt::LocalTime);
  } else {
    const QTime time(m.captured(5).toInt(), m.captured(6).toInt());
    const QDate today = now.toLocalTime().date();
    // Starts with this year and steps back when that lies more than a day ahead. On 10 March 2024,
    // "Dec 24 18:05" becomes 2023, while "Mar 11" stays in 2024.
    QDate date(today.year(), month, day);
    // Without a year the entry lies within the last twelve months.
    if (date > today.addDays(1)) date = QDate(today.year() - 1, month, day);
    local = QDateTime(date, time, Qt::LocalTime);
  }
  // The line names no time zone, so its clock is read as this machine's local time and stored as
  // UTC like the MLSD times.
  entry.modified = local.toUTC();
  return true;
}

bool ParseDos(QByteArrayView raw, const std::function<QString(const QByteArray&)>& decode,
              TFtpListEntry& entry) {
  static const QRegularExpression re(QStringLiteral(
      "^(\\d{2})-(\\d{2})-(\\d{2,4})\\s+(\\d{1,2}):(\\d{2})\\s*([AaPp][Mm])?\\s+(<DIR>|\\d+)\\s+"));
  const QString text = QString::fromLatin1(raw);
  const auto m = re.match(text);
  if (!m.hasMatch()) return false;
  int year = m.captured(3).toInt();
  // Two-digit years turn at 70: 69 becomes 2069 and 70 becomes 1970.
  if (m.captured(3).size() == 2) year += year < 70 ? 2000 : 1900;
  int hour = m.captured(4).toInt();
  const QString half = m.captured(6).toUpper();
  // 12 PM stays 12 and 12 AM becomes 0; without a suffix the hour is taken as 24-hour time.
  if (half == u"PM" && hour < 12) hour += 12;
  if (half == u"AM" && hour == 12) hour = 0;
  entry.name = decode(raw.sliced(m.capturedEnd(0)).toByteArray());
  entry.isDir = m.captured(7) == u"<DIR>";
  entry.size = entry.isDir ? 0 : m.captured(7).toLongLong();
  // The month comes first: "03-05-24 02:30PM" is 5 March 2024, 14:30 local time.
  entry.modified = QDateTime(QDate(year, m.captured(1).toInt(), m.captured(2).toInt()),
                             QTime(hour, m.captured(5).toInt()), Qt::LocalTime)
                       .toUTC();
  return true;
}

}  // namespace

std::vector<TFtpListEntry> ParseFtpListing(const QByteArray& listing, bool mlsd,
                                           const std::function<QString(const QByteArray&)>& decode,
                                           const QDateTime& now) {
  std::vector<TFtpListEntry> entries;
  QByteArrayView rest(listing);
  while (!rest.isEmpty()) {
    qsizetype end = rest.indexOf('\n');
    if (end < 0) end = rest.size();
    QByteArrayView line = rest.first(end);
    rest = rest.sliced(std::min(end + 1, rest.size()));
    if (line.endsWith('\r')) line.chop(1);
    if (line.isEmpty()) continue;
    // A fresh entry for each line, so that facts from a rejected line cannot leak into the next
    // one.
    TFtpListEntry entry;
    // The mlsd flag must match the command that produced the listing, as there is no fallback
    // between the two kinds. A line such as "total 12" fits neither text format and is skipped.
    const bool ok = mlsd ? ParseMlsd(line, decode, entry)
                         : ParseUnix(line, decode, now, entry) || ParseDos(line, decode, entry);
    if (ok && SafeName(entry.name)) entries.push_back(std::move(entry));
  }
  return entries;
}
