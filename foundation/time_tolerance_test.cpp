/*
 * Runs LaterBeyondTolerance over a table with a tolerance of 2 seconds.
 */
#include "foundation/time_tolerance.h"

#include <gtest/gtest.h>

namespace {

TEST(TimeTolerance, LaterOnlyBeyondTheToleranceAndAwayFromAnHour) {
  const struct {
    std::int64_t seconds;
    bool ignoreHour;
    bool later;
  } cases[] = {
      {2, false, false},   {3, false, true},     {-3, false, false},  {3600, false, true},
      {3602, true, false}, {3603, true, true},   {3598, true, false}, {3597, true, true},
      {3, true, true},     {-3600, true, false},
  };
  // With ignoreHour, 3602 lies 2 from 3600 and is not later; 3603 lies 3 away and is.
  for (const auto& c : cases)
    EXPECT_EQ(LaterBeyondTolerance(c.seconds, 2, c.ignoreHour), c.later)
        << c.seconds << " " << c.ignoreHour;
}

}  // namespace
