#include "backup/replaced_copy.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/testing/file_fixture.h"

namespace {

class ReplacedCopyTest : public FileFixture {
 protected:
  // The descriptors of this process that still reach a file removed from the scratch
  // folder: the replaced copies held open.
  int HeldRemovedFiles() const {
    int held = 0;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& fd : fds.entryList(QDir::Files | QDir::System)) {
      const QString target = QFile::symLinkTarget(fds.filePath(fd));
      if (target.startsWith(Path("/")) && target.endsWith(QStringLiteral(" (deleted)"))) ++held;
    }
    return held;
  }
};

TEST_F(ReplacedCopyTest, KeepsTheOldCopyUntilLetGoAndThenClosesIt) {
  Write("/a.bin", "old");
  Write("/a.bin.tmp", "new");

  TReplacedCopy missing;
  missing.Hold(Path("/none.bin"));
  EXPECT_FALSE(missing.Held());

  TReplacedCopy old;
  old.Hold(Path("/a.bin"));
  ASSERT_TRUE(old.Held());
  // The new copy is renamed over the old one, as a copy worker does.
  ASSERT_EQ(std::rename(Raw("/a.bin.tmp").constData(), Raw("/a.bin").constData()), 0);
  EXPECT_EQ(HeldRemovedFiles(), 1);

  // Moved on, as a pooled copy is, the hold goes with it.
  {
    TReplacedCopy moved = std::move(old);
    EXPECT_EQ(HeldRemovedFiles(), 1);
  }
  TReplacedCopy::WaitReleased();
  EXPECT_EQ(HeldRemovedFiles(), 0);
  EXPECT_EQ(Read("/a.bin"), "new");
}

}  // namespace
