#pragma once
// Placeholders in paths, file names, log and zip names and mail subjects: words between
// two "%" that stand for the date and time, the user and the computer, special folders,
// or counters that cycle. This file holds the tables the placeholder dialog offers and
// the expansion of date, time, user, counter and folder placeholders; the placeholders
// of tasks, external programs and mails are replaced by their own code first.
//
// Tests and replacements ignore letter case and replace every occurrence. The expansion
// routines take the moment to use, so that callers and tests can fix the clock. Nothing
// here throws; every routine may be called from any thread.
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringView>
#include <array>
#include <cstdint>

// A placeholder and the explanation the placeholder dialog shows for it (an English
// catalogue text; nullptr where the dialog shows none).
struct TPlaceholder {
  QStringView placeholder;
  const char* dialogText;
};

// Expanded with today's date (and the user and computer names).
inline constexpr std::array<TPlaceholder, 14> DatePlaceholders = {{
    {u"%date%", "Date (e.g. 2010-12-04)"},
    {u"%yaw%", "Year and week (e.g. 2009-53)"},
    {u"%dow%", "Short day of the week (e.g. Mon,Tue)"},
    {u"%ldow%", "Long day of the week (e.g. Monday)"},
    {u"%dnw%", "Number of day of week (Monday = 1)"},
    {u"%day%", "Day of year (001 .. 365)"},
    {u"%week%", "Week of year (01 .. 53)"},
    {u"%dom%", "Day of month (01 .. 31)"},
    {u"%wom%", "Week of month (1 .. 6)"},
    {u"%month%", "Month of year (01 .. 12)"},
    {u"%lmonth%", "Name of month (e.g. January)"},
    {u"%year%", "Year (e.g. 2010)"},
    {u"%user%", nullptr},
    {u"%computer%", nullptr},
}};

// Expanded with the current time. In the cyclic entries the user writes the cycle length
// in place of "?".
inline constexpr std::array<TPlaceholder, 11> TimePlaceholders = {{
    {u"%time%", "Time (000000 .. 235959)"},
    {u"%hour%", "Hour (00 .. 23)"},
    {u"%minute%", "Minute (00 .. 59)"},
    {u"%d#?%", "Alternating days:"},
    {u"%w#?%", "Alternating weeks:"},
    {u"%m#?%", "Alternating months:"},
    {u"%v#?%", "Alternating versions:"},
    {u"%username%", "User name"},
    {u"%computername%", "Computer name"},
    {u"%volume%", "Volume name of source"},
    {u"%mode%", "Backup mode"},
}};

// Folders of the user (XDG user and base folders), without a trailing delimiter.
inline constexpr std::array<TPlaceholder, 11> PathPlaceholders = {{
    {u"%perspath%", "My Documents"},
    {u"%apppath%", "Application data"},
    {u"%profile%", "User profile"},
    {u"%desktop%", "Desktop"},
    {u"%favorites%", "Favorites"},
    {u"%progfiles%", "Program files"},
    {u"%progpath%", "Korvane path"},
    {u"%username%", "User name"},
    {u"%computername%", "Computer name"},
    {u"%user%", nullptr},
    {u"%computer%", nullptr},
}};

// Folders of the system, without a trailing delimiter.
inline constexpr std::array<TPlaceholder, 10> SystemPlaceholders = {{
    {u"%appdata%", "User application data"},
    {u"%localappdata%", "User local application data"},
    {u"%allusersprofile%", "All users profile"},
    {u"%public%", "Public files"},
    {u"%programfiles%", "Program files"},
    {u"%commonprogramfiles%", "Common program files"},
    {u"%programfiles(x86)%", "Program files (x86)"},
    {u"%commonprogramfiles(x86)%", "Common program files (x86)"},
    {u"%programdata%", "Program data"},
    {u"%userprofile%", nullptr},
}};

// Replaced by the report mail.
inline constexpr std::array<TPlaceholder, 8> MailPlaceholders = {{
    {u"%taskname%", "Task name"},
    {u"%username%", "User name"},
    {u"%computername%", "Computer name"},
    {u"%start%", "Start time of action"},
    {u"%end%", "End time of action"},
    {u"%duration%", "Duration of action"},
    {u"%status%", "Status of action"},
    {u"%computer%", nullptr},
}};

// Offered for portable devices: the device name and the date placeholders "%date%" to
// "%year%".
inline constexpr std::array<TPlaceholder, 13> DevicePlaceholders = {{
    {u"%device%", "Device name"},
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

// text with the date, time, user and computer placeholders replaced for the moment now.
// The cyclic placeholders "%d#n%" (day of the year), "%w#n%" (ISO week), "%m#n%" (month)
// and "%v#n%" (counter) become the position in a cycle of length n, 1 to n, with one,
// two or three digits as n needs; they are expanded only when counter > 0, and only the
// first occurrence of each kind is evaluated (a second one with another length stays).
// A cycle length that is no number, or below 1, gives an empty value. "%volume%",
// "%mode%" and the dialog's literal cyclic entries left in the text are removed.
QString ExpandDatePlaceholders(const QString& text, std::int64_t counter,
                               const QDateTime& now = QDateTime::currentDateTime(),
                               const QLocale& locale = QLocale::system());

// text with the folder placeholders replaced (empty for a folder the system does not
// have); "%user%" and "%computer%" are removed.
QString ExpandPathPlaceholders(const QString& text);

// True when text holds a date placeholder, a time placeholder other than the cyclic
// ones, or the beginning "%d#", "%w#", "%m#" or "%v#" of a cyclic one.
bool HasDatePlaceholders(const QString& text);

// The leading folders of path up to the first component that holds "%", each followed
// by "/"; path itself when it holds no "%".
QString PathBeforePlaceholder(const QString& path);

// value as decimal text with leading zeros to at least digits digits.
QString ZeroPadInt(int digits, std::int64_t value);

// text without its "." characters.
QString RemoveDots(const QString& text);

// The ISO 8601 week-numbering year and week of date, as "yyyy-ww".
QString YearAndWeek(const QDate& date);
