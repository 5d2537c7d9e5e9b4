/*
 * Checks the ratio with a table of rows, among them exact halves and values on both sides of the
 * cap.
 */
#include "engine/entry_ratio.h"

#include <gtest/gtest.h>

namespace {

TEST(ZipEntryRatio, CapAndRounding) {
  // 9985 of 10000 is 998.5 and goes down to 998; 4255 is 425.5 and goes up to 426.
  const struct {
    const char* what;
    bool compressed;
    std::int64_t packed, plain;
    int ratio;
  } rows[] = {
      {"stored entry", false, 500, 1000, -1},
      {"empty entry", true, 0, 0, -1},
      {"smaller by one per mille", true, 999, 1000, 999},
      {"no smaller", true, 1000, 1000, -1},
      {"larger", true, 1001, 1000, -1},
      {"a half below the cap rounds up to it", true, 9995, 10000, -1},
      {"a half rounds to even, down", true, 9985, 10000, 998},
      {"a half rounds to even, up", true, 4255, 10000, 426},
      {"packed to nothing", true, 0, 100, 0},
  };
  for (const auto& r : rows)
    EXPECT_EQ(ZipEntryRatio(r.compressed, r.packed, r.plain), r.ratio) << r.what;
}

}  // namespace
