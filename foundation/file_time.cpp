#include "foundation/file_time.h"

#include <QDateTime>
#include <QLocale>

#include <cmath>

namespace {

constexpr std::int64_t kMsPerDay = 86400000;
// File time of 1970-01-01 and the number of 100-ns ticks per millisecond.
constexpr TFileTime kUnixEpochFileTime = 116444736000000000ULL;
constexpr TFileTime kTicksPerMs = 10000;
constexpr TFileTime kTicksPerSecond = 10000000;
// File time of 10000-01-01: the calendar of the date-time form ends before it.
constexpr TFileTime kFileTimeLimit = 2650467744000000000ULL;

// Milliseconds since 1970 of a file time, read as a calendar value without zone.
std::int64_t FileTimeToMs(TFileTime ft) {
  return static_cast<std::int64_t>(ft / kTicksPerMs) -
         static_cast<std::int64_t>(kUnixEpochFileTime / kTicksPerMs);
}

TFileTime MsToFileTime(std::int64_t ms) {
  const std::int64_t ticks = ms * static_cast<std::int64_t>(kTicksPerMs) +
                             static_cast<std::int64_t>(kUnixEpochFileTime);
  return ticks < 0 ? 0 : static_cast<TFileTime>(ticks);
}

// A date-time as milliseconds since 1970 (calendar value, no zone). For a negative
// value the whole part is the day and the fraction counts forward from it.
std::int64_t DateTimeToMs(TDateTime dt) {
  const double day = std::trunc(dt);
  const double frac = std::fabs(dt - day);
  const auto ms = static_cast<std::int64_t>(day) * kMsPerDay +
                  static_cast<std::int64_t>(std::llround(frac * kMsPerDay));
  return ms - static_cast<std::int64_t>(kUnixEpochDateTime) * kMsPerDay;
}

TDateTime MsToDateTime(std::int64_t ms) {
  const std::int64_t fromBase = ms + static_cast<std::int64_t>(kUnixEpochDateTime) * kMsPerDay;
  std::int64_t day = fromBase / kMsPerDay;
  std::int64_t rest = fromBase % kMsPerDay;
  if (rest < 0) {
    rest += kMsPerDay;
    --day;
  }
  const double frac = static_cast<double>(rest) / kMsPerDay;
  return day >= 0 ? day + frac : day - frac;
}

// The calendar value of an instant in local time, as milliseconds read without zone.
std::int64_t UtcMsToLocalMs(std::int64_t ms) {
  const QDateTime utc = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
  return ms + static_cast<std::int64_t>(utc.toLocalTime().offsetFromUtc()) * 1000;
}

std::int64_t LocalMsToUtcMs(std::int64_t localMs) {
  const QDateTime naive = QDateTime::fromMSecsSinceEpoch(localMs, Qt::UTC);
  return QDateTime(naive.date(), naive.time(), Qt::LocalTime).toMSecsSinceEpoch();
}

// DOS date-time of a calendar value; -1 outside 1980..2107.
std::int32_t MsToDos(std::int64_t ms) {
  const QDateTime dt = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
  const QDate d = dt.date();
  const QTime t = dt.time();
  if (d.year() < 1980 || d.year() > 2107) return -1;
  const std::uint32_t date = ((d.year() - 1980) << 9) | (d.month() << 5) | d.day();
  const std::uint32_t time = (t.hour() << 11) | (t.minute() << 5) | (t.second() / 2);
  return static_cast<std::int32_t>((date << 16) | time);
}

// Calendar value of a DOS date-time; false when a field is out of range.
bool DosToMs(std::int32_t dos, std::int64_t& ms) {
  const auto v = static_cast<std::uint32_t>(dos);
  const std::uint32_t date = v >> 16, time = v & 0xFFFF;
  const QDate d(static_cast<int>(date >> 9) + 1980, (date >> 5) & 15, date & 31);
  const QTime t(time >> 11, (time >> 5) & 63, (time & 31) * 2);
  if (!d.isValid() || !t.isValid()) return false;
  ms = QDateTime(d, t, Qt::UTC).toMSecsSinceEpoch();
  return true;
}

}  // namespace

TFileTime CurrentFileTime() { return MsToFileTime(QDateTime::currentMSecsSinceEpoch()); }

TDateTime CurrentLocalDateTime() {
  return MsToDateTime(UtcMsToLocalMs(QDateTime::currentMSecsSinceEpoch()));
}

bool TryFileTimeToDateTime(TFileTime ft, TDateTime& result) {
  if (ft >= kFileTimeLimit) {
    result = CurrentLocalDateTime();
    return false;
  }
  result = MsToDateTime(FileTimeToMs(ft));
  return true;
}

TDateTime FileTimeToDateTime(TFileTime ft) {
  TDateTime dt;
  TryFileTimeToDateTime(ft, dt);
  return dt;
}

bool TryFileTimeToLocalDateTime(TFileTime ft, TDateTime& result) {
  if (ft >= kFileTimeLimit) return false;
  result = MsToDateTime(UtcMsToLocalMs(FileTimeToMs(ft)));
  return true;
}

TDateTime FileTimeToLocalDateTime(TFileTime ft) {
  TDateTime dt;
  return TryFileTimeToLocalDateTime(ft, dt) ? dt : kDosEpochDateTime;
}

TDateTime FileDateToDateTimeDef(std::int32_t dosTime) {
  std::int64_t ms;
  return DosToMs(dosTime, ms) ? MsToDateTime(ms) : kDosEpochDateTime;
}

TFileTime DateTimeToFileTime(TDateTime dt) { return MsToFileTime(DateTimeToMs(dt)); }

TFileTime LocalDateTimeToFileTime(TDateTime dt) {
  return MsToFileTime(LocalMsToUtcMs(DateTimeToMs(dt)));
}

std::int32_t FileTimeToLocalDosTime(TFileTime ft) {
  if (ft >= kFileTimeLimit) return -1;
  return MsToDos(UtcMsToLocalMs(FileTimeToMs(ft)));
}

std::int32_t FileTimeToDosTime(TFileTime ft) {
  if (ft >= kFileTimeLimit) return 0;
  const std::int32_t dos = MsToDos(FileTimeToMs(ft));
  return dos == -1 ? 0 : dos;
}

std::int64_t DateTimeToUnixTime(TDateTime dt) {
  return std::llround((dt - kUnixEpochDateTime) * 86400.0);
}

TDateTime UnixTimeToDateTime(std::uint32_t seconds) {
  return seconds / 86400.0 + kUnixEpochDateTime;
}

std::int64_t FileTimeToUnixTime(TFileTime ft) {
  if (ft >= kFileTimeLimit) ft = CurrentFileTime();
  std::int64_t seconds;
  std::uint32_t nanos;
  FileTimeToUnixNanos(ft, seconds, nanos);
  return seconds;
}

TFileTime UnixTimeToFileTime(std::uint32_t seconds) {
  return kUnixEpochFileTime + static_cast<TFileTime>(seconds) * kTicksPerSecond;
}

std::int64_t DosTimeToUnixTime(std::int32_t dosTime) {
  std::int64_t ms;
  if (!DosToMs(dosTime, ms)) return 0;
  return LocalMsToUtcMs(ms) / 1000;
}

TFileTime LocalFileTimeToFileTime(TFileTime localFt) {
  if (localFt >= kFileTimeLimit) return localFt;
  return MsToFileTime(LocalMsToUtcMs(FileTimeToMs(localFt))) + localFt % kTicksPerMs;
}

TFileTime FileTimeToLocalFileTime(TFileTime ft) {
  if (ft >= kFileTimeLimit) return ft;
  return MsToFileTime(UtcMsToLocalMs(FileTimeToMs(ft))) + ft % kTicksPerMs;
}

bool DosTimeToLocalFileTime(std::int32_t dosTime, TFileTime& localFt) {
  std::int64_t ms;
  if (!DosToMs(dosTime, ms)) return false;
  localFt = MsToFileTime(ms);
  return true;
}

void ResetFileTime(TFileTime& ft) { ft = 0; }

QString FileTimeToStr(TFileTime ft) {
  if (ft >= kFileTimeLimit) return QStringLiteral("???");
  const QDateTime dt = QDateTime::fromMSecsSinceEpoch(FileTimeToMs(ft), Qt::UTC);
  const QLocale locale = QLocale::system();
  return locale.toString(dt.date(), QLocale::ShortFormat) + u' ' +
         dt.time().toString(QStringLiteral("HH:mm:ss"));
}

TFileTime UnixNanosToFileTime(std::int64_t seconds, std::uint32_t nanos) {
  const std::int64_t epochSeconds = static_cast<std::int64_t>(kUnixEpochFileTime / kTicksPerSecond);
  if (seconds < -epochSeconds) return 0;
  return static_cast<TFileTime>(seconds + epochSeconds) * kTicksPerSecond + nanos / 100;
}

void FileTimeToUnixNanos(TFileTime ft, std::int64_t& seconds, std::uint32_t& nanos) {
  const auto sinceEpoch = static_cast<std::int64_t>(ft) - static_cast<std::int64_t>(kUnixEpochFileTime);
  seconds = sinceEpoch / static_cast<std::int64_t>(kTicksPerSecond);
  std::int64_t rest = sinceEpoch % static_cast<std::int64_t>(kTicksPerSecond);
  if (rest < 0) {
    rest += kTicksPerSecond;
    --seconds;
  }
  nanos = static_cast<std::uint32_t>(rest * 100);
}

void TFileTimestamps::Reset() {
  Valid = false;
  CreationTime = LastAccessTime = LastWriteTime = 0;
}

void TFileTimestamps::SetTimeStamps(TDateTime cTime, TDateTime mTime) {
  Valid = true;
  CreationTime = LocalDateTimeToFileTime(cTime);
  LastAccessTime = LastWriteTime = LocalDateTimeToFileTime(mTime);
}
