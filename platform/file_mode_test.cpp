/*
 * Checks CopiedMode alone, on plain mode values and with no file touched: the file type bits drop
 * out of each result, and set-user and set-group stay only when ownerKept is true.
 */
#include "platform/file_mode.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

TEST(FileMode, CopiesKeepTheirBitsAndSetIdOnlyWithTheOwner) {
  struct Case {
    mode_t source;
    bool ownerKept;
    mode_t copy;
  } cases[] = {
      {S_IFREG | 0600, false, 0600},  {S_IFREG | 0640, false, 0640},
      {S_IFREG | 0755, false, 0755},  {S_IFREG | 0000, false, 0000},
      {S_IFDIR | 0700, false, 0700},  {S_IFDIR | 01777, false, 01777},
      {S_IFREG | 04755, false, 0755}, {S_IFREG | 02750, false, 0750},
      {S_IFREG | 04755, true, 04755}, {S_IFREG | 06711, true, 06711},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CopiedMode(c.source, c.ownerKept), c.copy)
        << std::oct << c.source << " " << c.ownerKept;
}

}  // namespace
