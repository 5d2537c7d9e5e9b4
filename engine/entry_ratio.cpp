/*
 * Scales in double and applies the cap after rounding, so 9995 of 10000 becomes 1000 and then -1.
 */
#include "engine/entry_ratio.h"

#include <cfenv>
#include <cmath>

int ZipEntryRatio(bool compressed, std::int64_t packed, std::int64_t plain) {
  if (!compressed || plain <= 0) return -1;
  // nearbyint rounds by the thread's current mode, so the mode is set first.
  std::fesetround(FE_TONEAREST);
  const int perMille = static_cast<int>(std::nearbyint(double(packed) * 1000.0 / double(plain)));
  return perMille >= 1000 ? -1 : perMille;
}
