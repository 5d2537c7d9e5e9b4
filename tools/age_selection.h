#pragma once
// Which files a restore or a verify takes by their age: the age mode of a task (0 all
// files; 1 before a date; 2 since a date; 3/4 older/not older than N days, 5/6 weeks,
// 7/8 months, 9/10 years; 11 only the files of one date) becomes a predicate over file
// times and a text for the log.
//
// Times are true instants (seconds since 1970-01-01 UTC, 64-bit). A calendar limit
// ("3 days ago", "the 5th of May") is the local midnight of that day in the local zone
// as it is on that day, so that a limit means the same instant in every season; a day
// of "only this date" runs from its midnight to the next one (23 or 25 hours on the
// days the clocks change). Pure; any thread.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <cstdint>

enum class TAgeKind : std::uint8_t {
  akAll = 0,     // every file
  akBefore = 1,  // T < Reference
  akSince = 2,   // T >= Reference
  akOnDay = 3,   // Reference <= T < DayEnd
};

struct TAgeSelection {
  TAgeKind Kind = TAgeKind::akAll;
  qint64 Reference = 0;
  qint64 DayEnd = 0;  // akOnDay only
  QString Text;       // "All files" or "Only files ..."
};

// mode: the age mode; count: N of modes 3-10; date: the date of modes 1, 2 and 11;
// now: the current local time. Modes outside 0-11 select nothing (kind akAll is not
// given to them: the predicate is false).
TAgeSelection GetAgeSelection(int mode, int count, const QDate& date, const QDateTime& now);

// True when the file time t passes the selection.
bool MatchesAgeFilter(const TAgeSelection& selection, qint64 t);

// The instant of local midnight at the start of date.
qint64 LocalDayStart(const QDate& date);
