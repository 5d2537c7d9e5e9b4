#pragma once
// The minimum backup interval: how it is shown (seconds or minutes) and what is
// left of it as a short text. Pure, any thread.
#include <QString>
#include <cstdint>

enum class TIntervalUnit { Seconds, Minutes };

// The interval field of KvMon: seconds from 5 to 295, or minutes from 1 to 360.
struct TIntervalField {
  TIntervalUnit unit = TIntervalUnit::Seconds;
  int value = 30;
  // The interval in seconds.
  std::uint32_t Seconds() const {
    return unit == TIntervalUnit::Minutes ? std::uint32_t(value) * 60 : std::uint32_t(value);
  }
};

// The field for an interval read from the settings: above 299 seconds it is cut to
// whole minutes; a whole number of minutes shows in minutes, anything else in
// seconds; the value is kept within the unit's range.
TIntervalField IntervalFieldFromSeconds(std::uint32_t seconds);

// From 600 seconds on the whole minutes and "m" ("12m"); from 60 on minutes and
// seconds ("1m 5s"); below that the seconds ("45s").
QString CountdownText(std::uint32_t seconds);
