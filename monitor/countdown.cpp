/*
 * Turns seconds into an interval field or a short text.
 */
#include "monitor/countdown.h"

#include <algorithm>

TIntervalField IntervalFieldFromSeconds(std::uint32_t seconds) {
  // 305 becomes 300 and shows as 5 minutes; 299 stays in seconds and is clamped to 295; 0 becomes
  // 1 minute.
  if (seconds > 299) seconds = seconds / 60 * 60;
  if (seconds % 60 != 0)
    return {TIntervalUnit::Seconds, int(std::clamp<std::uint32_t>(seconds, 5, 295))};
  return {TIntervalUnit::Minutes, int(std::clamp<std::uint32_t>(seconds / 60, 1, 360))};
}

QString CountdownText(std::uint32_t seconds) {
  if (seconds >= 600) return QStringLiteral("%1m").arg(seconds / 60);
  if (seconds >= 60) return QStringLiteral("%1m %2s").arg(seconds / 60).arg(seconds % 60);
  return QStringLiteral("%1s").arg(seconds);
}
