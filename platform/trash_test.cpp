#include "platform/trash.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/testing/qt_printers.h"
#include "platform/testing/scoped_env.h"
#include "platform/testing/test_files.h"

namespace {

TEST(Trash, MovesFilesIntoTheUsersTrash) {
  QTemporaryDir dir;
  ASSERT_TRUE(QDir().mkdir(dir.filePath(QStringLiteral("data"))));
  TScopedEnv data("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("data"))));
  const QString file = dir.filePath(QStringLiteral("old.txt"));
  ASSERT_TRUE(WriteTestFile(file, "x"));

  EXPECT_EQ(MoveToTrash(file), 0);
  EXPECT_FALSE(QFile::exists(file));
  EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("data/Trash/files/old.txt"))));
  EXPECT_EQ(MoveToTrash(file), 2);
}

}  // namespace
