#pragma once
// The texts in which task definitions store dates, times and durations (ISO 8601),
// and the small text helpers of the task wrapper. Pure, any thread.
#include <QString>
#include <cstdint>

#include "foundation/date_time.h"

// A date-time read from a definition: its local value and whether the text carried a
// zone ("Z" or an offset).
struct TIsoDateTime {
  TDateTime value = 0;
  bool zone = false;
};

// "yyyy-mm-ddThh:nn:ss"; empty for a value below 1 (no date). With withZone the UTC
// offset that the local time zone has at that very moment follows: "Z" when it is
// zero, else "+hh:nn" or "-hh:nn" (so a summer date carries the summer offset).
QString DateTimeToIsoText(TDateTime value, bool withZone);

// The date-time of an ISO text: six numbers (year, month, day, hour, minute,
// second). An empty text or one that does not encode gives 0 and no zone. A zone
// after the seconds ("Z", "+hh:nn", "-hh", "+hhnn") sets the flag and is applied:
// the value is that instant in local time. Anything else after the seconds sets the
// flag only.
TIsoDateTime IsoTextToDateTime(const QString& text);

// Finds the first digit of text, reads the run of digits as a 16-bit number (0 when
// there is none or it does not fit) and removes everything up to the end of that run.
std::uint16_t ReadNextNumber(QString& text);

// "Day.month.year hour:minute" in the locale's short form; empty before 2000-01-01.
QString DateTimeToDisplayText(TDateTime value);

// A duration of seconds, whole: 0 gives an empty text; otherwise "P", the days with
// "D" when there are any, and "T" with the non-zero hours, minutes and seconds when
// there is a time part: 3661 "PT1H1M1S", 86400 "P1D", 90000 "P1DT1H".
QString SecondsToIsoDuration(std::uint64_t secs);

// The seconds of a duration text: "P" (either case), then optional weeks ("W") and
// days ("D"), then after "T" hours, minutes and seconds; "P1DT12H" is 129600. A
// text that does not start with "P" gives 0; a number followed by another letter
// adds nothing. The sum is cut at 2^32 - 1.
std::uint32_t IsoDurationToSeconds(const QString& text);

// A program path without its surrounding double quotes: "\"/opt/k v/korvane\""
// gives "/opt/k v/korvane". Inner doubled quotes become single ones; a quoted text
// whose inner quotes are not doubled keeps them.
QString DequoteProgramPath(const QString& text);
