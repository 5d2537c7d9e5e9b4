#include "foundation/file_time.h"

#include <QDateTime>
#include <QLocale>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/time_zone_change.h"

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
  const std::int64_t ticks =
      ms * static_cast<std::int64_t>(kTicksPerMs) + static_cast<std::int64_t>(kUnixEpochFileTime);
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

constexpr std::int64_t kMsPerHour = 3600000;

// The offset of local time from UTC at an instant, in milliseconds, from the zone rules.
std::int64_t ZoneOffsetMs(std::int64_t ms) {
  const QDateTime utc = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
  return static_cast<std::int64_t>(utc.toLocalTime().offsetFromUtc()) * 1000;
}

// Offsets from UTC by the hour, per thread. A listing converts several times of every
// entry, and asking the zone rules costs far more than the rest of an entry. An hour is
// kept only when its first and last millisecond have the same offset, so that it holds
// no change of offset (the rules never change twice within an hour). A change of TZ
// empties the cache, as it changes the rules; TZ is looked at again only after a
// change was announced (platform/time_zone_change.h).
class TOffsetCache {
 public:
  std::int64_t OffsetMs(std::int64_t ms) {
    FollowZoneSetting();
    const std::int64_t hour = ms >= 0 ? ms / kMsPerHour : -((-ms - 1) / kMsPerHour) - 1;
    TSlot& slot = m_slots[static_cast<std::uint64_t>(hour) % kSlots];
    if (slot.filled && slot.hour == hour) return slot.offsetMs;
    const std::int64_t first = ZoneOffsetMs(hour * kMsPerHour);
    if (ZoneOffsetMs(hour * kMsPerHour + kMsPerHour - 1) != first) return ZoneOffsetMs(ms);
    slot = TSlot{true, hour, first};
    return first;
  }

 private:
  static constexpr std::size_t kSlots = 8;
  struct TSlot {
    bool filled = false;
    std::int64_t hour = 0;
    std::int64_t offsetMs = 0;
  };

  void FollowZoneSetting() {
    const std::uint64_t changes = TimeZoneChanges();
    if (m_readAt && *m_readAt == changes) return;
    m_readAt = changes;
    const char* tz = getenv("TZ");
    if ((tz != nullptr) == m_tzSet && (!tz || m_tz == tz)) return;
    m_tzSet = tz != nullptr;
    m_tz = tz ? tz : "";
    for (TSlot& slot : m_slots) slot.filled = false;
  }

  std::optional<std::uint64_t> m_readAt;  // TimeZoneChanges() when TZ was last read
  bool m_tzSet = false;
  std::string m_tz;
  TSlot m_slots[kSlots];
};

// The calendar value of an instant in local time, as milliseconds read without zone.
std::int64_t UtcMsToLocalMs(std::int64_t ms) {
  thread_local TOffsetCache cache;
  return ms + cache.OffsetMs(ms);
}

std::int64_t LocalMsToUtcMs(std::int64_t localMs) {
  const QDateTime naive = QDateTime::fromMSecsSinceEpoch(localMs, Qt::UTC);
  return QDateTime(naive.date(), naive.time(), Qt::LocalTime).toMSecsSinceEpoch();
}

// DOS date-time of a calendar value; -1 outside 1980..2107.
// (Every entry of a listing gets one, so the calendar is worked out here directly.)
std::int32_t MsToDos(std::int64_t ms) {
  std::int64_t days = ms / kMsPerDay;
  std::int64_t msOfDay = ms % kMsPerDay;
  if (msOfDay < 0) {
    msOfDay += kMsPerDay;
    --days;
  }
  // The proleptic Gregorian date of a day count from 1970-01-01, in eras of 400 years
  // that start on 0000-03-01.
  const std::int64_t z = days + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto dayOfEra = static_cast<std::uint32_t>(z - era * 146097);
  const std::uint32_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::uint32_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const std::uint32_t monthFromMarch = (5 * dayOfYear + 2) / 153;
  const std::uint32_t day = dayOfYear - (153 * monthFromMarch + 2) / 5 + 1;
  const std::uint32_t month = monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9;
  const std::int64_t year = static_cast<std::int64_t>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0);
  if (year < 1980 || year > 2107) return -1;
  const auto seconds = static_cast<std::uint32_t>(msOfDay / 1000);
  const std::uint32_t date = (static_cast<std::uint32_t>(year - 1980) << 9) | (month << 5) | day;
  const std::uint32_t time =
      ((seconds / 3600) << 11) | ((seconds / 60 % 60) << 5) | (seconds % 60 / 2);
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
  const auto sinceEpoch =
      static_cast<std::int64_t>(ft) - static_cast<std::int64_t>(kUnixEpochFileTime);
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
