#include "backup/replaced_copy.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "backup/testing/held_files.h"
#include "platform/testing/file_fixture.h"

namespace {

using ReplacedCopyTest = FileFixture;

TEST_F(ReplacedCopyTest, KeepsTheOldCopyUntilLetGoAndThenClosesIt) {
  Write("/a.bin", "old");
  Write("/a.bin.tmp", "new");

  TReplacedCopy missing;
  missing.Hold(Path("/none.bin"));
  EXPECT_FALSE(missing.HeldForTests());

  TReplacedCopy old;
  old.Hold(Path("/a.bin"));
  ASSERT_TRUE(old.HeldForTests());
  // The new copy is renamed over the old one, as a copy worker does.
  ASSERT_EQ(std::rename(Raw("/a.bin.tmp").constData(), Raw("/a.bin").constData()), 0);
  EXPECT_EQ(HeldRemovedFilesBelow(Path("")), 1);

  // Moved on, as a pooled copy is, the hold goes with it.
  {
    TReplacedCopy moved = std::move(old);
    EXPECT_EQ(HeldRemovedFilesBelow(Path("")), 1);
  }
  TReplacedCopy::WaitReleased();
  EXPECT_EQ(HeldRemovedFilesBelow(Path("")), 0);
  EXPECT_EQ(Read("/a.bin"), "new");
}

}  // namespace
