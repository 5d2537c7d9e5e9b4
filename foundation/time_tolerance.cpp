/*
 * Decides whether a time difference counts as later, given a tolerance and an optional one-hour
 * exception.
 */
#include "foundation/time_tolerance.h"

#include <cstdlib>

namespace {
constexpr std::int64_t kHour = 3600;
}  // namespace

bool LaterBeyondTolerance(std::int64_t seconds, std::int64_t toleranceSeconds, bool ignoreHour) {
  return seconds > toleranceSeconds &&
         (!ignoreHour || std::llabs(seconds - kHour) > toleranceSeconds);
}
