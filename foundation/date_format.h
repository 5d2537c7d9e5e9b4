#pragma once
// Calendar parts and texts of date-times (foundation/date_time.h), and the day numbers
// under which settings files store dates.
//
// A date-time's whole part counts days from 1899-12-30; its fraction is the time of
// day (for a negative value the fraction counts forward from the day, so -1.25 is
// 1899-12-29 06:00). All routines are pure and thread-safe.
#include <QDate>
#include <QLocale>
#include <QString>
#include <QTime>

#include "foundation/date_time.h"

// Day number of 1899-12-30, the date-time 0, when days are counted from 0001-01-01
// as day 1.
inline constexpr int kDateDelta = 693594;
inline constexpr int kMSecsPerDay = 86400000;

// The date and the time of day of dt (the time rounded to milliseconds).
QDate DateOf(TDateTime dt);
QTime TimeOf(TDateTime dt);
// The date-time of a date and a time of day (an invalid time counts as 00:00).
TDateTime ToDateTime(const QDate& date, const QTime& time = QTime(0, 0));
// 1 = Monday .. 7 = Sunday.
int DayOfTheWeek(TDateTime dt);

// Day number of dt (days from 0001-01-01 = 1) and its milliseconds since midnight.
int DayNumber(TDateTime dt);
int MSecsOfDay(TDateTime dt);
// The date-time of a day number and milliseconds since midnight.
TDateTime DayNumberToDateTime(int dayNumber, int msecs);

// dt as text by a pattern of the settings files' kind, letters in either case:
//   d dd           day;          ddd dddd  short and long day name
//   m mm           month (minutes right after an hour); mmm mmmm short and long month name
//   yy yyyy        year with two or four digits
//   h hh           hour (1..12 when the pattern holds am/pm or a/p)
//   n nn, s ss     minutes, seconds;  z zzz  milliseconds
//   am/pm a/p      the half of the day, written in the case of the pattern
//   '...' "..."    literal text; any other character stands for itself
// Names come from locale.
QString FormatDateTime(const QString& pattern, TDateTime dt,
                       const QLocale& locale = QLocale::system());
