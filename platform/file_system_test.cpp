/*
 * Checks how names are matched to a held folder: first the pure path comparison, then the real
 * disk in a temporary directory. The second test renames the held folder and puts an empty one
 * under its old name, so a look-up by path and one through the descriptor give different answers.
 */
#include "platform/file_system.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/win_error.h"

TEST(OpenFolder, ANameLiesDirectlyInAFolderOnlyAsItsLastComponent) {
  // A name directly in the root counts as not in it ("/" with "/c"), so such names go by path.
  const struct {
    const char* folder;
    const char* path;
    bool in;
  } cases[] = {
      {"/a/b", "/a/b/c", true}, {"/a/b", "/a/bc", false}, {"/a/b", "/a/b/c/d", false},
      {"/a/b", "/a/b/", false}, {"/a/b", "/a/b", false},  {"/a/b", "/x/b/c", false},
      {"/", "/c", false},       {"a", "a/c", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(
        LiesDirectlyIn(TOpenFolder{QString::fromLatin1(c.folder), {}}, QString::fromLatin1(c.path)),
        c.in)
        << c.folder << " " << c.path;
}

// The real disk reaches a name in an open folder through the folder's descriptor, also
// after the folder was renamed; a name that does not lie in that folder goes by its path.
TEST(OpenFolder, TheRealDiskOpensCreatesAndNamesInTheFolderItOpened) {
  QTemporaryDir dir;
  const auto path = [&](const char* name) { return dir.filePath(QString::fromLatin1(name)); };
  ASSERT_TRUE(QDir(dir.path()).mkdir("a") && QDir(dir.path()).mkdir("b"));
  for (const char* name : {"a/f", "b/f"}) {
    QFile f(path(name));
    // Each file holds its own three-character relative path, so the bytes read back tell which
    // file was opened.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(name) == 3);
  }
  IFileSystem& disk = RealFileSystem();
  EXPECT_EQ(disk.OpenFolder(path("missing")), nullptr);
  const auto folder = disk.OpenFolder(path("a"));
  ASSERT_TRUE(folder && folder->Fd);
  ASSERT_TRUE(QDir(dir.path()).rename("a", "a2"));
  ASSERT_TRUE(QDir(dir.path()).mkdir("a"));  // a new folder under the old name

  const auto contentOf = [&](const QString& name) {
    TFileDescriptor fd;
    if (disk.OpenInFolder(*folder, name, TOpenMode::kRead, fd) != 0) return QByteArray("<none>");
    char buffer[8] = {};
    const ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
    return QByteArray(buffer, n > 0 ? n : 0);
  };
  EXPECT_EQ(contentOf(path("a/f")), "a/f");
  EXPECT_EQ(contentOf(path("b/f")), "b/f");

  for (const char* name : {"a/g", "b/g"}) {
    TFileDescriptor fd;
    ASSERT_EQ(disk.CreateUnnamedInFolder(*folder, fd), 0u);
    // The unnamed file starts in the held folder both times; "b/g" lies outside it and is linked
    // by path, which works within one file system.
    EXPECT_EQ(disk.LinkInFolder(fd.Get(), *folder, path(name)), 0u) << name;
  }
  EXPECT_TRUE(QFile::exists(path("a2/g")));
  EXPECT_FALSE(QFile::exists(path("a/g")));
  EXPECT_TRUE(QFile::exists(path("b/g")));
  TFileDescriptor fd;
  ASSERT_EQ(disk.CreateUnnamedInFolder(*folder, fd), 0u);
  // The new "a" has no "g", so the error can only come from the renamed folder, where the loop put
  // one.
  EXPECT_EQ(disk.LinkInFolder(fd.Get(), *folder, path("a/g")), kErrorFileExists);
}
