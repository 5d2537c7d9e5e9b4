#pragma once
// Priority of a run's worker threads. Settings files and the command line store
// the ordinal, so the order of the values must never change.
#include <cstdint>

#include "foundation/enum_set.h"

enum class TThreadPriority : std::uint8_t {
  tpIdle = 0,
  tpLowest = 1,
  tpLower = 2,
  tpNormal = 3,
  tpHigher = 4,
  tpHighest = 5,
  tpTimeCritical = 6,
};
