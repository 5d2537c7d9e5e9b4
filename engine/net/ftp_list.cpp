#include "engine/net/ftp_list.h"

#include "foundation/date_format.h"

#include <QRegularExpression>

qsizetype TFtpItemList::IndexOf(const QString& name) const {
  for (size_t i = 0; i < m_items.size(); ++i)
    if (m_items[i].first == name) return static_cast<qsizetype>(i);
  return -1;
}

const TFtpFileInfo* TFtpItemList::Find(const QString& name) const {
  const qsizetype i = IndexOf(name);
  return i < 0 ? nullptr : Info(i);
}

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

bool SafeName(const QString& name) {
  return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') &&
         !name.contains(u'\r') && !name.contains(u'\n') && !name.contains(QChar(0));
}

QDateTime ParseFactTime(const QString& value) {
  // YYYYMMDDHHMMSS[.sss], always UTC.
  QDateTime t = QDateTime::fromString(value.left(14), QStringLiteral("yyyyMMddHHmmss"));
  if (!t.isValid()) return {};
  t.setTimeSpec(Qt::UTC);
  if (value.size() > 15 && value[14] == u'.') t = t.addMSecs(value.mid(15, 3).leftJustified(3, u'0').toInt());
  return t;
}

bool ParseMlsd(const QByteArray& raw, const std::function<QString(const QByteArray&)>& decode,
               TFtpListEntry& entry) {
  const qsizetype space = raw.indexOf(' ');
  if (space < 0) return false;
  entry.name = decode(raw.mid(space + 1));
  QString type;
  for (const QByteArray& fact : raw.left(space).split(';')) {
    const qsizetype eq = fact.indexOf('=');
    if (eq < 0) continue;
    const QString key = QString::fromLatin1(fact.left(eq)).toLower();
    const QString value = QString::fromLatin1(fact.mid(eq + 1));
    if (key == u"type") type = value.toLower();
    else if (key == u"size" || key == u"sizd") entry.size = value.toLongLong();
    else if (key == u"modify") entry.modified = ParseFactTime(value);
  }
  if (type == u"cdir" || type == u"pdir") return false;
  entry.isDir = type == u"dir";
  return true;
}

int MonthNumber(const QString& name) {
  static const QStringList months = {u"jan"_qs, u"feb"_qs, u"mar"_qs, u"apr"_qs,
                                     u"may"_qs, u"jun"_qs, u"jul"_qs, u"aug"_qs,
                                     u"sep"_qs, u"oct"_qs, u"nov"_qs, u"dec"_qs};
  return static_cast<int>(months.indexOf(name.toLower())) + 1;
}

bool ParseUnix(const QByteArray& raw, const std::function<QString(const QByteArray&)>& decode,
               const QDateTime& now, TFtpListEntry& entry) {
  // type and permissions, links, owner, [group,] size, month, day, time or year, name
  static const QRegularExpression re(QStringLiteral(
      "^([-dlbcps])\\S{9,}\\s+\\d+\\s+\\S+\\s+(?:\\S+\\s+)?(\\d+)\\s+([A-Za-z]{3})\\s+(\\d{1,2})\\s+"
      "(?:(\\d{1,2}):(\\d{2})|(\\d{4}))\\s"));
  // The head is ASCII; the name keeps its bytes.
  const QString text = QString::fromLatin1(raw);
  const auto m = re.match(text);
  if (!m.hasMatch()) return false;
  const int month = MonthNumber(m.captured(3));
  if (month == 0) return false;
  const int day = m.captured(4).toInt();
  QByteArray name = raw.mid(m.capturedEnd(0));
  const QChar kind = m.captured(1).at(0);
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
    QDate date(today.year(), month, day);
    // Without a year the entry lies within the last twelve months.
    if (date > today.addDays(1)) date = QDate(today.year() - 1, month, day);
    local = QDateTime(date, time, Qt::LocalTime);
  }
  entry.modified = local.toUTC();
  return true;
}

bool ParseDos(const QByteArray& raw, const std::function<QString(const QByteArray&)>& decode,
              TFtpListEntry& entry) {
  static const QRegularExpression re(QStringLiteral(
      "^(\\d{2})-(\\d{2})-(\\d{2,4})\\s+(\\d{1,2}):(\\d{2})\\s*([AaPp][Mm])?\\s+(<DIR>|\\d+)\\s+"));
  const QString text = QString::fromLatin1(raw);
  const auto m = re.match(text);
  if (!m.hasMatch()) return false;
  int year = m.captured(3).toInt();
  if (m.captured(3).size() == 2) year += year < 70 ? 2000 : 1900;
  int hour = m.captured(4).toInt();
  const QString half = m.captured(6).toUpper();
  if (half == u"PM" && hour < 12) hour += 12;
  if (half == u"AM" && hour == 12) hour = 0;
  entry.name = decode(raw.mid(m.capturedEnd(0)));
  entry.isDir = m.captured(7) == u"<DIR>";
  entry.size = entry.isDir ? 0 : m.captured(7).toLongLong();
  entry.modified = QDateTime(QDate(year, m.captured(1).toInt(), m.captured(2).toInt()),
                             QTime(hour, m.captured(5).toInt()), Qt::LocalTime)
                       .toUTC();
  return true;
}

}  // namespace

std::vector<TFtpListEntry> ParseFtpListing(const QList<QByteArray>& lines, bool mlsd,
                                           const std::function<QString(const QByteArray&)>& decode,
                                           const QDateTime& now) {
  std::vector<TFtpListEntry> entries;
  for (const QByteArray& line : lines) {
    TFtpListEntry entry;
    const bool ok = mlsd ? ParseMlsd(line, decode, entry)
                         : ParseUnix(line, decode, now, entry) || ParseDos(line, decode, entry);
    if (ok && SafeName(entry.name)) entries.push_back(std::move(entry));
  }
  return entries;
}
