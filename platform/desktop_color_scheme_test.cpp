/*
 * Feeds fixed readings through the replaceable reader, so no session bus is needed; of these only
 * 1 may count as dark.
 */
#include "platform/desktop_color_scheme.h"

#include <gtest/gtest.h>

namespace {

TEST(DesktopColorSchemeTest, OnlyADarkPreferenceIsDark) {
  const struct {
    int reading;
    bool dark;
  } cases[] = {{1, true}, {0, false}, {2, false}, {-1, false}, {7, false}};
  for (const auto& c : cases)
    EXPECT_EQ(DesktopPrefersDark([&] { return c.reading; }), c.dark) << c.reading;
}

}  // namespace
