/*
 * Checks that the process's umask is read without being altered, and that the predicted mode is 0
 * when it cannot be known.
 */
#include "platform/created_file_mode.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

TEST(CreatedFileMode, TheUmaskIsReadWithoutChangingIt) {
  const mode_t before = ::umask(027);
  EXPECT_EQ(ReadProcessUmask(), 027);
  ::umask(0);
  EXPECT_EQ(ReadProcessUmask(), 0);
  // umask returns the mask it replaces: this restores the earlier one and shows that reading left
  // 0 in place.
  EXPECT_EQ(::umask(before), 0u);
}

TEST(CreatedFileMode, KnownOnlyWithAReadUmaskInAFolderThatTakesIt) {
  const struct {
    int umask;
    bool takes;
    mode_t mode;
  } cases[] = {
      {022, true, 0644}, {077, true, 0600}, {0, true, 0666},
      {0777, true, 0},   {022, false, 0},   {-1, true, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CreatedFileMode(c.umask, c.takes), c.mode) << std::oct << c.umask << " " << c.takes;
}
