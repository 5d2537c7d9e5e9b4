/*
 * Takes snapshots of one file in a temporary folder while it is created, rewritten and removed,
 * and checks what Changed answers after each step.
 */
#include "foundation/file_snapshot.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

void Write(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes);
}

TEST(FileSnapshotTest, SeesEveryChangeButARewriteOfTheSameBytes) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("KvPlaner.ini"));
  const TFileSnapshot missing = TFileSnapshot::Take(path);
  EXPECT_FALSE(missing.Changed());
  Write(path, "[Config]\nCount=1\n");
  EXPECT_TRUE(missing.Changed());  // appeared
  const TFileSnapshot read = TFileSnapshot::Take(path);
  Write(path, "[Config]\nCount=1\n");
  EXPECT_FALSE(read.Changed());
  Write(path, "[Config]\nCount=2\n");  // same size, other bytes
  // Changed does not renew the snapshot, so this check and the last one both compare with Count=1.
  EXPECT_TRUE(read.Changed());
  QFile::remove(path);
  EXPECT_TRUE(read.Changed());  // vanished
}

}  // namespace
