#pragma once
// The four time forms the suite stores, and the conversions between them:
//
//   file time      64-bit count of 100-ns intervals since 1601-01-01, UTC
//   date-time      double: days since 1899-12-30, the fraction is the time of day
//                  (for a negative value the fraction counts forward from the day);
//                  local time unless a routine says otherwise
//   DOS date-time  32 bits: date in the high half, time in the low half
//                  (2-second resolution); local time
//   Unix time      seconds since 1970-01-01 00:00:00 UTC
//
// Local time is the local time zone of the instant in question, so that a local value
// names the same instant in every season. All routines are pure apart from reading
// the clock and the time-zone rules, never throw and are thread-safe.
#include <QString>
#include <cstdint>

#include "foundation/date_time.h"

using TFileTime = std::uint64_t;

// Day 0 of the date-time form is 1899-12-30; the Unix epoch is day 25569.
inline constexpr TDateTime kUnixEpochDateTime = 25569.0;
// 1980-01-01 00:00:00, the default of conversions that fail.
inline constexpr TDateTime kDosEpochDateTime = 29221.0;

// The current time (UTC) as a file time.
TFileTime CurrentFileTime();
// The current local time as a date-time.
TDateTime CurrentLocalDateTime();

// File time -> date-time without zone conversion. False, with the current local
// date-time in result, when the value lies outside what the calendar holds.
bool TryFileTimeToDateTime(TFileTime ft, TDateTime& result);
TDateTime FileTimeToDateTime(TFileTime ft);
// File time (UTC) -> local date-time. False when the value cannot be converted.
bool TryFileTimeToLocalDateTime(TFileTime ft, TDateTime& result);
// As above, with 1980-01-01 for a value that cannot be converted.
TDateTime FileTimeToLocalDateTime(TFileTime ft);
// DOS date-time -> date-time; 1980-01-01 for an invalid value.
TDateTime FileDateToDateTimeDef(std::int32_t dosTime);
// Date-time -> file time without zone conversion (milliseconds kept).
TFileTime DateTimeToFileTime(TDateTime dt);
// Local date-time -> file time (UTC). A local time that the zone skips (the hour of a
// change to summer time) is taken as the instant the clock would have shown.
TFileTime LocalDateTimeToFileTime(TDateTime dt);
// File time (UTC) -> local DOS date-time; -1 when it cannot be converted (also for
// years outside 1980..2107).
std::int32_t FileTimeToLocalDosTime(TFileTime ft);
// File time -> DOS date-time without zone conversion; 0 when it cannot be converted.
std::int32_t FileTimeToDosTime(TFileTime ft);
// (value - 25569) x 86400 to the nearest whole second.
std::int64_t DateTimeToUnixTime(TDateTime dt);
// seconds / 86400 + 25569.
TDateTime UnixTimeToDateTime(std::uint32_t seconds);
// File time -> Unix seconds (no zone conversion); the current time's seconds when
// the value cannot be converted.
std::int64_t FileTimeToUnixTime(TFileTime ft);
TFileTime UnixTimeToFileTime(std::uint32_t seconds);
// A file time read in local calendar time -> file time (UTC).
TFileTime LocalFileTimeToFileTime(TFileTime localFt);
// DOS date-time -> file time of the same calendar value; false for an invalid value.
bool DosTimeToLocalFileTime(std::int32_t dosTime, TFileTime& localFt);
// Local DOS date-time -> Unix seconds of that instant; 0 for an invalid value.
std::int64_t DosTimeToUnixTime(std::int32_t dosTime);
void ResetFileTime(TFileTime& ft);
// The date-time of the file time (no zone conversion) in the system's short date
// format and a time with seconds; "???" when it cannot be converted.
QString FileTimeToStr(TFileTime ft);

// Nanoseconds since the Unix epoch <-> file time (used by the file layer, whose
// system calls count in seconds and nanoseconds). Values before 1601 clamp to 0.
TFileTime UnixNanosToFileTime(std::int64_t seconds, std::uint32_t nanos);
void FileTimeToUnixNanos(TFileTime ft, std::int64_t& seconds, std::uint32_t& nanos);

// The three times of a file or folder, as read or to be set.
struct TFileTimestamps {
  bool Valid = false;
  TFileTime CreationTime = 0;
  TFileTime LastAccessTime = 0;
  TFileTime LastWriteTime = 0;

  // Valid false, all three times zero.
  void Reset();
  // Valid true; the creation time from cTime, access and write times from mTime,
  // each a local date-time converted to UTC.
  void SetTimeStamps(TDateTime cTime, TDateTime mTime);
};
