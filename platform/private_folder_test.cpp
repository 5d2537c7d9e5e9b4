/*
 * Checks the folder rules on a real file system, reading modes back after each call. The second
 * test steers PrivateTempBase through two environment variables that point into a temporary
 * folder, so the user's own folders are not involved.
 */
#include "platform/private_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/testing/qt_printers.h"
#include "platform/testing/scoped_env.h"
#include "platform/testing/test_files.h"

namespace {

TEST(PrivateFolder, CreatesOrTightensFoldersOfThisUserOnly) {
  QTemporaryDir dir;
  const QString nested = dir.filePath(QStringLiteral("a/b/Kv"));
  ASSERT_TRUE(MakePrivateFolder(nested));
  EXPECT_EQ(FileModeOf(nested), 0700u);
  // A parent created on the way is as private as the folder asked for.
  EXPECT_EQ(FileModeOf(dir.filePath(QStringLiteral("a"))), 0700u);

  const QString open = dir.filePath(QStringLiteral("open"));
  ASSERT_TRUE(QDir().mkdir(open));
  // mkdir's mode depends on the umask; chmod fixes it at 0777, so there is surely something to
  // take away.
  ASSERT_EQ(chmod(QFile::encodeName(open).constData(), 0777), 0);
  EXPECT_TRUE(MakePrivateFolder(open));
  EXPECT_EQ(FileModeOf(open), 0700u);

  // A link planted where the folder should be is refused, not followed.
  const QString link = dir.filePath(QStringLiteral("link"));
  ASSERT_TRUE(QFile::link(nested, link));
  EXPECT_FALSE(MakePrivateFolder(link));

  const QString file = dir.filePath(QStringLiteral("file"));
  QFile(file).open(QIODevice::WriteOnly);
  // The parent exists, though as a file, so the parent loop passes it and the final mkdir fails.
  EXPECT_FALSE(MakePrivateFolder(file + QStringLiteral("/sub")));

  if (geteuid() == 0) {  // only root can hand a folder to someone else
    const QString foreign = dir.filePath(QStringLiteral("foreign"));
    ASSERT_TRUE(QDir().mkdir(foreign));
    ASSERT_EQ(chown(QFile::encodeName(foreign).constData(), 65534, 65534), 0);
    // Root could change this folder, yet it is refused because its owner is not the effective
    // user.
    EXPECT_FALSE(MakePrivateFolder(foreign));
  }
}

TEST(PrivateFolder, TempBaseIsTheRuntimeFolderOnlyWhenItIsPrivate) {
  QTemporaryDir dir;
  const QString runtime = dir.filePath(QStringLiteral("run"));
  ASSERT_TRUE(MakePrivateFolder(runtime));
  TScopedEnv runtimeEnv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
  const QString cache = dir.filePath(QStringLiteral("cache"));
  TScopedEnv cacheEnv("XDG_CACHE_HOME", QFile::encodeName(cache));
  EXPECT_EQ(PrivateTempBase(), runtime + QLatin1Char('/'));

  ASSERT_EQ(chmod(QFile::encodeName(runtime).constData(), 0755), 0);
  // Mode 0755 leaves 055 for group and others, so the runtime folder is passed over, not
  // tightened. The cache folder does not exist yet and is created by this call.
  EXPECT_EQ(PrivateTempBase(), cache + QLatin1Char('/'));
  EXPECT_EQ(FileModeOf(cache), 0700u);
}

}  // namespace
