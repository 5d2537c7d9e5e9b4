/*
 * Expands "%...%" words by running the text through tables that pair each word with a resolver
 * function. ExpandDatePlaceholders applies the date table, then the cyclic counters, then the time
 * table; ExpandPathPlaceholders applies the folder table, then the system table. Each step works
 * on the result of the one before, so a value that itself holds a placeholder of a later entry is
 * expanded too. The mail table and the first device entry carry no resolver and are not expanded
 * here. No state is kept between calls.
 */
#include "foundation/placeholders.h"

#include <QCoreApplication>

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
                      const TPlaceholderMoment& moment) {
  // The test comes first so that folder and name lookups run only for words the text uses. The
  // resolver is called without a null check, so a table with nullptr values, such as
  // MailPlaceholders, must not be passed here.
  for (const TPlaceholder& entry : table)
    if (Holds(text, entry.placeholder)) ReplaceAll(text, entry.placeholder, entry.value(moment));
}

QString WithoutTrailingSlash(QString folder) {
  while (folder.size() > 1 && folder.endsWith(u'/')) folder.chop(1);
  return folder;
}

// Week of the month with weeks starting on Monday: 1 for the days up to the first Sunday.
int WeekOfMonth(const QDate& date) {
  // For 15 June 2024, in a month that began on a Saturday (6), this is (15 - 1 + 6 - 1) / 7 + 1 =
  // 19 / 7 + 1 = 3.
  const int firstWeekday = QDate(date.year(), date.month(), 1).dayOfWeek();
  return (date.day() - 1 + firstWeekday - 1) / 7 + 1;
}

// Expands the first cyclic placeholder that begins with stem ("%d#" ...) for position x.
void ExpandCycle(QString& text, QStringView stem, std::int64_t x) {
  const qsizetype from = text.indexOf(stem, 0, Qt::CaseInsensitive);
  if (from < 0) return;
  const qsizetype close = text.indexOf(u'%', from + 1);
  if (close < 0) return;
  QString value;
  bool ok = false;
  // The stem is three characters long: for "%d#14%" at position 0 the closing "%" is at 5, so two
  // characters, "14", are read.
  const qint64 n = text.mid(from + 3, close - from - 3).toLongLong(&ok);
  if (ok && n >= 1) {
    const int digits = n >= 100 ? 3 : n < 10 ? 1 : 2;
    // Subtracting one before the remainder and adding it afterwards gives 1 to n instead of 0 to n
    // - 1: x = 14 with n = 7 gives 7, not 0.
    value = ZeroPadInt(digits, (x - 1) % n + 1);
  }
  // Replaces the exact text found, so a repeat with the same length is filled in too, while a
  // "%d#3%" after "%d#7%" stays. An invalid length arrives here with value still empty.
  ReplaceAll(text, QStringView(text).mid(from, close - from + 1).toString(), value);
}

}  // namespace

// The resolvers that several rows share.
namespace {

using M = TPlaceholderMoment;

QString Removed(const M&) { return QString(); }
QString LoginName(const M&) { return GetLoginName(); }
QString ComputerName(const M&) { return GetLocalComputerName(); }
QString Folder(int csidl) { return WithoutTrailingSlash(GetShellFolder(csidl)); }
QString ProgramFiles(int kind) { return WithoutTrailingSlash(GetProgramFilesDir(kind)); }
QString AllUsersProfile(const M&) {
  return WithoutTrailingSlash(qEnvironmentVariable("ALLUSERSPROFILE"));
}

}  // namespace

// DevicePlaceholders picks the first twelve entries by index, so inserting or moving one here
// changes that table too. The extern declarations in the header are what give these constexpr
// arrays external linkage.
constexpr std::array<TPlaceholder, 14> DatePlaceholders = {{
    {u"%date%", "Date (e.g. 2010-12-04)",
     [](const M& m) { return m.now.date().toString(QStringLiteral("yyyy-MM-dd")); }},
    {u"%yaw%", "Year and week (e.g. 2009-53)",
     [](const M& m) { return YearAndWeek(m.now.date()); }},
    {u"%dow%", "Short day of the week (e.g. Mon,Tue)",
     [](const M& m) { return RemoveDots(ShortDayName(m.now.date().dayOfWeek(), *m.locale)); }},
    {u"%ldow%", "Long day of the week (e.g. Monday)",
     [](const M& m) { return RemoveDots(LongDayName(m.now.date().dayOfWeek(), *m.locale)); }},
    {u"%dnw%", "Number of day of week (Monday = 1)",
     [](const M& m) { return QString::number(m.now.date().dayOfWeek()); }},
    {u"%day%", "Day of year (001 .. 365)",
     [](const M& m) { return ZeroPadInt(3, m.now.date().dayOfYear()); }},
    {u"%week%", "Week of year (01 .. 53)",
     [](const M& m) { return ZeroPadInt(2, m.now.date().weekNumber()); }},
    {u"%dom%", "Day of month (01 .. 31)",
     [](const M& m) { return ZeroPadInt(2, m.now.date().day()); }},
    {u"%wom%", "Week of month (1 .. 6)",
     [](const M& m) { return QString::number(WeekOfMonth(m.now.date())); }},
    {u"%month%", "Month of year (01 .. 12)",
     [](const M& m) { return ZeroPadInt(2, m.now.date().month()); }},
    {u"%lmonth%", "Name of month (e.g. January)",
     [](const M& m) {
       return RemoveDots(m.locale->standaloneMonthName(m.now.date().month(), QLocale::LongFormat));
     }},
    {u"%year%", "Year (e.g. 2010)", [](const M& m) { return ZeroPadInt(4, m.now.date().year()); }},
    {u"%user%", nullptr, LoginName},
    {u"%computer%", nullptr, ComputerName},
}};

constexpr std::array<TPlaceholder, 11> TimePlaceholders = {{
    {u"%time%", "Time (000000 .. 235959)",
     [](const M& m) { return m.now.time().toString(QStringLiteral("HHmmss")); }},
    {u"%hour%", "Hour (00 .. 23)",
     [](const M& m) { return m.now.time().toString(QStringLiteral("HH")); }},
    {u"%minute%", "Minute (00 .. 59)",
     [](const M& m) { return m.now.time().toString(QStringLiteral("mm")); }},
    {u"%d#?%", "Alternating days:", Removed},
    {u"%w#?%", "Alternating weeks:", Removed},
    {u"%m#?%", "Alternating months:", Removed},
    {u"%v#?%", "Alternating versions:", Removed},
    {u"%username%", "User name", LoginName},
    {u"%computername%", "Computer name", ComputerName},
    {u"%volume%", "Volume name of source", Removed},
    {u"%mode%", "Backup mode", Removed},
}};

// The last two entries erase "%user%" and "%computer%", so text that should carry those names has
// to go through ExpandDatePlaceholders first.
constexpr std::array<TPlaceholder, 11> PathPlaceholders = {{
    {u"%perspath%", "My Documents", [](const M&) { return Folder(CSIDL_PERSONAL); }},
    {u"%apppath%", "Application data", [](const M&) { return Folder(CSIDL_APPDATA); }},
    {u"%profile%", "User profile", [](const M&) { return Folder(CSIDL_PROFILE); }},
    {u"%desktop%", "Desktop", [](const M&) { return Folder(CSIDL_DESKTOP); }},
    {u"%favorites%", "Favorites", [](const M&) { return Folder(CSIDL_FAVORITES); }},
    {u"%progfiles%", "Program files", [](const M&) { return ProgramFiles(0); }},
    {u"%progpath%", "Korvane path",
     [](const M&) { return WithoutTrailingSlash(QCoreApplication::applicationDirPath()); }},
    {u"%username%", "User name", LoginName},
    {u"%computername%", "Computer name", ComputerName},
    {u"%user%", nullptr, Removed},
    {u"%computer%", nullptr, Removed},
}};

// A folder read from an environment variable is empty when the variable is unset, and the rest of
// the path stays: "%public%/x" then becomes "/x".
constexpr std::array<TPlaceholder, 10> SystemPlaceholders = {{
    {u"%appdata%", "User application data", [](const M&) { return Folder(CSIDL_APPDATA); }},
    {u"%localappdata%", "User local application data",
     [](const M&) { return Folder(CSIDL_LOCAL_APPDATA); }},
    {u"%allusersprofile%", "All users profile", AllUsersProfile},
    {u"%public%", "Public files",
     [](const M&) { return WithoutTrailingSlash(qEnvironmentVariable("PUBLIC")); }},
    {u"%programfiles%", "Program files", [](const M&) { return ProgramFiles(4); }},
    {u"%commonprogramfiles%", "Common program files", [](const M&) { return ProgramFiles(5); }},
    {u"%programfiles(x86)%", "Program files (x86)", [](const M&) { return ProgramFiles(2); }},
    {u"%commonprogramfiles(x86)%", "Common program files (x86)",
     [](const M&) { return ProgramFiles(3); }},
    {u"%programdata%", "Program data", AllUsersProfile},
    {u"%userprofile%", nullptr, [](const M&) { return Folder(CSIDL_PROFILE); }},
}};

constexpr std::array<TPlaceholder, 8> MailPlaceholders = {{
    {u"%taskname%", "Task name", nullptr},
    {u"%username%", "User name", nullptr},
    {u"%computername%", "Computer name", nullptr},
    {u"%start%", "Start time of action", nullptr},
    {u"%end%", "End time of action", nullptr},
    {u"%duration%", "Duration of action", nullptr},
    {u"%status%", "Status of action", nullptr},
    {u"%computer%", nullptr, nullptr},
}};

constexpr std::array<TPlaceholder, 13> DevicePlaceholders = {{
    {u"%device%", "Device name", nullptr},
    DatePlaceholders[0],
    DatePlaceholders[1],
    DatePlaceholders[2],
    DatePlaceholders[3],
    DatePlaceholders[4],
    DatePlaceholders[5],
    DatePlaceholders[6],
    DatePlaceholders[7],
    DatePlaceholders[8],
    DatePlaceholders[9],
    DatePlaceholders[10],
    DatePlaceholders[11],
}};

// The precision is a minimum, so a longer number is not cut: two digits and 12345 give "12345".
QString ZeroPadInt(int digits, std::int64_t value) {
  return SafeFormat(QStringLiteral("%.*d"), digits, value);
}

QString RemoveDots(const QString& text) {
  QString result = text;
  return result.remove(u'.');
}

QString YearAndWeek(const QDate& date) {
  int year = 0;
  // weekNumber also sets year to the year that owns the ISO week: 2 January 2021 gives 2020 and
  // 53, whereas "%year%-%week%" would give 2021-53.
  const int week = date.weekNumber(&year);
  return ZeroPadInt(4, year) + u'-' + ZeroPadInt(2, week);
}

QString ExpandDatePlaceholders(const QString& text, std::int64_t counter, const QDateTime& now,
                               const QLocale& locale) {
  QString result = text;
  const TPlaceholderMoment moment{now, &locale};
  ReplaceFromTable(result, DatePlaceholders, moment);
  // Without a counter "%d#7%" stays as written; only the literal "?" entries are removed, by the
  // time table below.
  if (counter > 0) {
    const QDate date = now.date();
    // The day count restarts with the year, so a cycle need not run on evenly across New Year: day
    // 365 in a cycle of 7 is 1, and so is the following 1 January.
    ExpandCycle(result, u"%d#", date.dayOfYear());
    ExpandCycle(result, u"%w#", date.weekNumber());
    ExpandCycle(result, u"%m#", date.month());
    ExpandCycle(result, u"%v#", counter);
  }
  ReplaceFromTable(result, TimePlaceholders, moment);
  return result;
}

QString ExpandPathPlaceholders(const QString& text) {
  if (text.isEmpty()) return text;
  QString result = text;
  // Its locale pointer is null, so a resolver in the two tables used here must not read it.
  const TPlaceholderMoment moment;  // folders do not depend on the moment
  ReplaceFromTable(result, PathPlaceholders, moment);
  ReplaceFromTable(result, SystemPlaceholders, moment);
  return result;
}

bool HasDatePlaceholders(const QString& text) {
  for (const TPlaceholder& entry : DatePlaceholders)
    if (Holds(text, entry.placeholder)) return true;
  for (const TPlaceholder& entry : TimePlaceholders) {
    // A cyclic entry counts from its beginning ("%d#"), whatever its length.
    const bool cyclic = entry.placeholder.contains(u"#?");
    if (Holds(text, cyclic ? entry.placeholder.left(3) : entry.placeholder)) return true;
  }
  return false;
}

QString PathBeforePlaceholder(const QString& path) {
  if (!path.contains(u'%')) return path;
  QString result;
  // For "/backup/%date%/file" the leading "/" yields an empty first component, which puts that "/"
  // back, and the result is "/backup/".
  for (const QString& component : path.split(u'/')) {
    if (component.contains(u'%')) break;
    result += component + u'/';
  }
  return result;
}
