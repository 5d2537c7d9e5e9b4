#include "backup/replaced_copy.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>

namespace {

// The descriptors of this process that still reach a file removed from the folder
// dir: the replaced copies held open.
int HeldRemovedFilesIn(const QString& dir) {
  int held = 0;
  const QDir fds(QStringLiteral("/proc/self/fd"));
  for (const QString& fd : fds.entryList(QDir::Files | QDir::System)) {
    const QString target = QFile::symLinkTarget(fds.filePath(fd));
    if (target.startsWith(dir) && target.endsWith(QStringLiteral(" (deleted)"))) ++held;
  }
  return held;
}

void WriteFile(const QString& path, const QByteArray& data) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(data);
}

TEST(ReplacedCopy, KeepsTheOldCopyUntilLetGoAndThenClosesIt) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString copy = dir.filePath(QStringLiteral("a.bin"));
  const QString fresh = dir.filePath(QStringLiteral("a.bin.tmp"));
  WriteFile(copy, "old");
  WriteFile(fresh, "new");

  TReplacedCopy missing;
  missing.Hold(dir.filePath(QStringLiteral("none.bin")));
  EXPECT_FALSE(missing.Held());

  TReplacedCopy old;
  old.Hold(copy);
  ASSERT_TRUE(old.Held());
  // The new copy is renamed over the old one, as a copy worker does.
  ASSERT_EQ(std::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(copy).constData()), 0);
  EXPECT_EQ(HeldRemovedFilesIn(dir.path()), 1);

  // Moved on, as a pooled copy is, the hold goes with it.
  {
    TReplacedCopy moved = std::move(old);
    EXPECT_EQ(HeldRemovedFilesIn(dir.path()), 1);
  }
  TReplacedCopy::WaitReleased();
  EXPECT_EQ(HeldRemovedFilesIn(dir.path()), 0);
  EXPECT_EQ(QFile(copy).size(), 3);
}

}  // namespace
