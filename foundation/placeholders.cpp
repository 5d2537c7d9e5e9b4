#include "foundation/placeholders.h"

#include <QCoreApplication>
#include <functional>

#include "foundation/program_state.h"
#include "foundation/safe_format.h"
#include "foundation/shell_folders.h"
#include "foundation/system_services.h"

namespace {

bool Holds(const QString& text, QStringView placeholder) {
  return text.contains(placeholder, Qt::CaseInsensitive);
}

void ReplaceAll(QString& text, QStringView placeholder, const QString& value) {
  text.replace(placeholder.toString(), value, Qt::CaseInsensitive);
}

// Replaces each placeholder of table that occurs in text by its value, computed once.
template <std::size_t N>
void ReplaceFromTable(QString& text, const std::array<TPlaceholder, N>& table,
                      const std::function<QString(std::size_t)>& value) {
  for (std::size_t i = 0; i < N; ++i)
    if (Holds(text, table[i].placeholder)) ReplaceAll(text, table[i].placeholder, value(i));
}

QString WithoutTrailingSlash(QString folder) {
  while (folder.size() > 1 && folder.endsWith(u'/')) folder.chop(1);
  return folder;
}

// Week of the month with weeks starting on Monday: 1 for the days up to the first Sunday.
int WeekOfMonth(const QDate& date) {
  const int firstWeekday = QDate(date.year(), date.month(), 1).dayOfWeek();
  return (date.day() - 1 + firstWeekday - 1) / 7 + 1;
}

QString DateValue(std::size_t index, const QDate& date, const QLocale& locale) {
  switch (index) {
    case 0:
      return date.toString(QStringLiteral("yyyy-MM-dd"));
    case 1:
      return YearAndWeek(date);
    case 2:
      return RemoveDots(ShortDayName(date.dayOfWeek(), locale));
    case 3:
      return RemoveDots(LongDayName(date.dayOfWeek(), locale));
    case 4:
      return QString::number(date.dayOfWeek());
    case 5:
      return ZeroPadInt(3, date.dayOfYear());
    case 6:
      return ZeroPadInt(2, date.weekNumber());
    case 7:
      return ZeroPadInt(2, date.day());
    case 8:
      return QString::number(WeekOfMonth(date));
    case 9:
      return ZeroPadInt(2, date.month());
    case 10:
      return RemoveDots(locale.standaloneMonthName(date.month(), QLocale::LongFormat));
    case 11:
      return ZeroPadInt(4, date.year());
    case 12:
      return GetLoginName();
    default:
      return GetLocalComputerName();
  }
}

// Expands the first cyclic placeholder that begins with stem ("%d#" ...) for position x.
void ExpandCycle(QString& text, QStringView stem, std::int64_t x) {
  const qsizetype from = text.indexOf(stem, 0, Qt::CaseInsensitive);
  if (from < 0) return;
  const qsizetype close = text.indexOf(u'%', from + 1);
  if (close < 0) return;
  QString value;
  bool ok = false;
  const qint64 n = text.mid(from + 3, close - from - 3).toLongLong(&ok);
  if (ok && n >= 1) {
    const int digits = n >= 100 ? 3 : n < 10 ? 1 : 2;
    value = ZeroPadInt(digits, (x - 1) % n + 1);
  }
  ReplaceAll(text, QStringView(text).mid(from, close - from + 1).toString(), value);
}

}  // namespace

QString ZeroPadInt(int digits, std::int64_t value) {
  return SafeFormat(QStringLiteral("%.*d"), digits, value);
}

QString RemoveDots(const QString& text) {
  QString result = text;
  return result.remove(u'.');
}

QString YearAndWeek(const QDate& date) {
  int year = 0;
  const int week = date.weekNumber(&year);
  return ZeroPadInt(4, year) + u'-' + ZeroPadInt(2, week);
}

QString ExpandDatePlaceholders(const QString& text, std::int64_t counter, const QDateTime& now,
                               const QLocale& locale) {
  QString result = text;
  const QDate date = now.date();
  ReplaceFromTable(result, DatePlaceholders,
                   [&](std::size_t i) { return DateValue(i, date, locale); });
  if (counter > 0) {
    ExpandCycle(result, u"%d#", date.dayOfYear());
    ExpandCycle(result, u"%w#", date.weekNumber());
    ExpandCycle(result, u"%m#", date.month());
    ExpandCycle(result, u"%v#", counter);
  }
  const QTime time = now.time();
  ReplaceFromTable(result, TimePlaceholders, [&](std::size_t i) -> QString {
    switch (i) {
      case 0:
        return time.toString(QStringLiteral("HHmmss"));
      case 1:
        return time.toString(QStringLiteral("HH"));
      case 2:
        return time.toString(QStringLiteral("mm"));
      case 7:
        return GetLoginName();
      case 8:
        return GetLocalComputerName();
      default:
        return QString();
    }
  });
  return result;
}

QString ExpandPathPlaceholders(const QString& text) {
  if (text.isEmpty()) return text;
  QString result = text;
  ReplaceFromTable(result, PathPlaceholders, [](std::size_t i) -> QString {
    switch (i) {
      case 0:
        return WithoutTrailingSlash(GetShellFolder(CSIDL_PERSONAL));
      case 1:
        return WithoutTrailingSlash(GetShellFolder(CSIDL_APPDATA));
      case 2:
        return WithoutTrailingSlash(GetShellFolder(CSIDL_PROFILE));
      case 3:
        return WithoutTrailingSlash(GetShellFolder(CSIDL_DESKTOP));
      case 4:
        return WithoutTrailingSlash(GetShellFolder(CSIDL_FAVORITES));
      case 5:
        return WithoutTrailingSlash(GetProgramFilesDir(0));
      case 6:
        return WithoutTrailingSlash(QCoreApplication::applicationDirPath());
      case 7:
        return GetLoginName();
      case 8:
        return GetLocalComputerName();
      default:
        return QString();
    }
  });
  ReplaceFromTable(result, SystemPlaceholders, [](std::size_t i) -> QString {
    switch (i) {
      case 0:
        return WithoutTrailingSlash(GetShellFolder(CSIDL_APPDATA));
      case 1:
        return WithoutTrailingSlash(GetShellFolder(CSIDL_LOCAL_APPDATA));
      case 2:
      case 8:
        return WithoutTrailingSlash(qEnvironmentVariable("ALLUSERSPROFILE"));
      case 3:
        return WithoutTrailingSlash(qEnvironmentVariable("PUBLIC"));
      case 4:
        return WithoutTrailingSlash(GetProgramFilesDir(4));
      case 5:
        return WithoutTrailingSlash(GetProgramFilesDir(5));
      case 6:
        return WithoutTrailingSlash(GetProgramFilesDir(2));
      case 7:
        return WithoutTrailingSlash(GetProgramFilesDir(3));
      default:
        return WithoutTrailingSlash(GetShellFolder(CSIDL_PROFILE));
    }
  });
  return result;
}

bool HasDatePlaceholders(const QString& text) {
  for (const TPlaceholder& entry : DatePlaceholders)
    if (Holds(text, entry.placeholder)) return true;
  for (std::size_t i = 0; i < TimePlaceholders.size(); ++i) {
    const bool cyclic = i >= 3 && i <= 6;
    const QStringView placeholder = TimePlaceholders[i].placeholder;
    if (Holds(text, cyclic ? placeholder.left(3) : placeholder)) return true;
  }
  return false;
}

QString PathBeforePlaceholder(const QString& path) {
  if (!path.contains(u'%')) return path;
  QString result;
  for (const QString& component : path.split(u'/')) {
    if (component.contains(u'%')) break;
    result += component + u'/';
  }
  return result;
}
