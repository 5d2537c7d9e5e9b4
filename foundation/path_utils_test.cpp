/*
 * Checks the path helpers with tables of literal input and expected text, mostly through
 * ExpectAll, which decodes the expected side and compares. A prefix such as ":USB:" plays the part
 * of a drive, so several tables test a rule for both kinds of root. Nearly all cases are pure
 * string work: only the GetExistingDir test creates files, inside a scratch folder, and one
 * ExpandPath case depends on the current directory.
 */
#include "foundation/path_utils.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "platform/testing/qt_printers.h"
#include "platform/testing/scratch_dir.h"

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

struct TTextCase {
  QString actual;
  const char* expected;
};

void ExpectAll(std::initializer_list<TTextCase> cases) {
  int row = 0;
  for (const auto& c : cases) EXPECT_EQ(c.actual, U(c.expected)) << "row " << row++;
}

// The last argument of AddExt picks the policy. With 0 a name that already ends in the extension
// is kept whatever its letter case ("task.BUJ"), and any other is added to ("task.txt.buj"); 1
// replaces the old extension ("task.buj"); 2 appends even a repeated one ("task.buj.buj").
TEST(PathUtils, HandlesExtensions) {
  // A dot in a folder name is no extension, so "/a.d/b" has none. A new extension may come with or
  // without its dot, and an empty file name stays empty.
  ExpectAll({
      {GetExtNoDot(U("/a/b.txt")), "txt"},
      {GetExtNoDot(U("/a.d/b")), ""},
      {GetExtNoDot(U("archive.tar.gz")), "gz"},
      {GetExtNoDot(U("")), ""},
      {RemoveExt(U("/a.d/b.txt")), "/a.d/b"},
      {RemoveExt(U("/a.d/b")), "/a.d/b"},
      {ReplaceExt(U("/x/b.txt"), U("log")), "/x/b.log"},
      {ReplaceExt(U("/x/b.txt"), U(".log")), "/x/b.log"},
      {ReplaceExt(U("/x/b.txt"), U("")), "/x/b"},
      {ReplaceExt(U(""), U("log")), ""},
      {AddExt(U("task.BUJ"), U("buj"), 0), "task.BUJ"},
      {AddExt(U("task"), U("buj"), 0), "task.buj"},
      {AddExt(U("task.txt"), U("buj"), 0), "task.txt.buj"},
      {AddExt(U("task."), U(".buj"), 0), "task.buj"},
      {AddExt(U("task.txt"), U("buj"), 1), "task.buj"},
      {AddExt(U("task.buj"), U("buj"), 2), "task.buj.buj"},
      {AddExt(U(""), U("buj"), 2), ""},
      {AddExt(U("task"), U(""), 2), "task"},
      {InsertSuffixExt(U("/d/log.txt"), U("-2024"), U("old")), "/d/log-2024.old"},
      {InsertSuffixExt(U("/d/log"), U("-1"), U(".bak")), "/d/log-1.bak"},
      {InsertSuffix(U("/d.x/log.txt"), U("_1")), "/d.x/log_1.txt"},
      {InsertSuffix(U("/d.x/log"), U("_1")), "/d.x/log_1"},
  });
}

// JoinPath leaves one "/" at the seam whichever side brings it, and adds none when a side is
// empty. BuildFileName ignores the folder for an absolute name, and a dot even in a folder part
// keeps the extension off: "sub.d/daily" gets no ".buj".
TEST(PathUtils, JoinsPaths) {
  ExpectAll({
      {AddPathDelimiter(U("/a")), "/a/"},
      {AddPathDelimiter(U("/a/")), "/a/"},
      {AddPathDelimiter(U("")), ""},
      {JoinPath(U("/a"), U("b")), "/a/b"},
      {JoinPath(U("/a/"), U("/b")), "/a/b"},
      {JoinPath(U("/a/"), U("b")), "/a/b"},
      {JoinPath(U("/a"), U("/b")), "/a/b"},
      {JoinPath(U("/"), U("b")), "/b"},
      {JoinPath(U(""), U("b")), "b"},
      {JoinPath(U("/a"), U("")), "/a"},
      {BuildFileName(U("/tasks"), U("daily"), U(".buj")), "/tasks/daily.buj"},
      {BuildFileName(U("/tasks/"), U("daily.old"), U("buj")), "/tasks/daily.old"},
      {BuildFileName(U("/tasks"), U("sub.d/daily"), U("buj")), "/tasks/sub.d/daily"},
      {BuildFileName(U("/tasks"), U("/etc/daily"), U("buj")), "/etc/daily.buj"},
      {BuildFileName(U("/tasks"), U(":USB:/daily"), U("buj")), ":USB:/daily.buj"},
      {BuildFileName(U(""), U("daily"), U("")), "daily"},
      {MakeFileName(U("/t"), U("*"), U("kvlink")), "/t/*.kvlink"},
  });
}

// A trailing delimiter is not a level of its own: the parent of "/a/b/" is "/a". The root is its
// own parent, so a loop that climbs must stop when the path no longer changes.
TEST(PathUtils, SplitsPaths) {
  ExpectAll({
      {GetParentDir(U("/a/b/c")), "/a/b"},
      {GetParentDir(U("/a/b/")), "/a"},
      {GetParentDir(U("/a")), "/"},
      {GetParentDir(U("/")), "/"},
      {GetParentDir(U("name")), "name"},
      {GetParentDir(U("")), ""},
      {GetParentDir(U(":USB:/a")), ":USB:"},
      {GetLastDirName(U("/a/b/")), "b"},
      {GetLastDirName(U("/a/b")), "b"},
      {GetLastDirName(U("/")), ""},
      {GetLastDirName(U("b")), "b"},
  });
}

TEST(PathUtils, ComparesFoldersExactly) {
  EXPECT_TRUE(IsSameDir(U("/a/b"), U("/a/b/")));
  EXPECT_FALSE(IsSameDir(U("/a/b"), U("/a/B")));
  // Only one trailing delimiter is added; an empty path is only itself.
  EXPECT_TRUE(IsSameDir(U(""), U("")));
  EXPECT_TRUE(IsSameDir(U("/"), U("/")));
  EXPECT_FALSE(IsSameDir(U(""), U("/")));
  EXPECT_FALSE(IsSameDir(U("/a//"), U("/a")));
  EXPECT_FALSE(IsSameDir(U("/a/b"), U("/a/bc/")));
  EXPECT_TRUE(DirsEqual(U("/a/"), U("/a")));
  EXPECT_FALSE(DirsEqual(U(""), U("")));
  EXPECT_TRUE(IsInDir(U("/a/b"), U("/a/b")));
  EXPECT_TRUE(IsInDir(U("/a/b/"), U("/a/b/c/d.txt")));
  // A plain prefix test would accept this pair; the match has to end at a delimiter.
  EXPECT_FALSE(IsInDir(U("/a/b"), U("/a/bc")));
  EXPECT_FALSE(IsInDir(U("/a/b"), U("/A/b/c")));
  EXPECT_FALSE(IsInDir(U(""), U("/a")));

  struct TRootCase {
    const char* path;
    bool root;
    bool absolute;
  };
  // A drive prefix needs a name between its two colons and no "/" inside it, so "::/a" and
  // ":x/y:/z" are not absolute. ":USB:" is a root with or without the slash.
  const TRootCase roots[] = {
      {"/", true, true},         {"/home", false, true},   {":USB:", true, true},
      {":USB:/", true, true},    {":USB:/x", false, true}, {"a:b", false, false},
      {":x/y:/z", false, false}, {"::/a", false, false},   {"rel/x", false, false},
      {"", false, false},
  };
  for (const auto& r : roots) {
    EXPECT_EQ(IsRootDir(U(r.path)), r.root) << r.path;
    EXPECT_EQ(IsAbsolutePath(U(r.path)), r.absolute) << r.path;
  }
}

TEST(PathUtils, MakesRelativeAndAbsolutePaths) {
  // ExpandPath resolves "." and ".." only for relative input, so "/abs/../x" comes back as
  // written, and surplus ".." stop at the root, ":USB:/" included. CommonPath compares whole
  // components: "/home/ab" and "/home/ac" share "/home/", not "/home/a".
  ExpectAll({
      {MakeRelativePath(U("/data"), U("/data/x/y.txt")), "x/y.txt"},
      {MakeRelativePath(U("/data/"), U("/data")), ""},
      {MakeRelativePath(U("/data"), U("/database/x")), "/database/x"},
      {MakeRelativePath(U("/Data"), U("/data/x")), "/data/x"},
      {MakeRelativePath(U(""), U("/data/x")), "/data/x"},
      {PathWithoutDrive(U("/home/u/x")), "home/u/x"},
      {PathWithoutDrive(U(":USB:/backup/x")), "backup/x"},
      {PathWithoutDrive(U("rel/x")), "rel/x"},
      {MakeAbsolutePath(U("/base"), U("x/y")), "/base/x/y"},
      {MakeAbsolutePath(U("/base"), U("/x/y")), "/x/y"},
      {ExpandPath(U("/base/sub"), U("../x/./y")), "/base/x/y"},
      {ExpandPath(U("/base"), U("../../../x")), "/x"},
      {ExpandPath(U("/base"), U("x/")), "/base/x/"},
      {ExpandPath(U("/base"), U("/abs/../x")), "/abs/../x"},
      {ExpandPath(U(":USB:/a"), U("../../x")), ":USB:/x"},
      {CommonPath(U("/home/a/x"), U("/home/a/y/z")), "/home/a/"},
      {CommonPath(U("/home/ab"), U("/home/ac")), "/home/"},
      {CommonPath(U("/a"), U("/a/")), "/a/"},
      {CommonPath(U("/home/a"), U("/Home/a")), "/"},
      {CommonPath(U("a/x"), U("b/x")), ""},
      {CommonPath(U(""), U("/a")), ""},
      {ChangeDrive(U(":USB:/x"), U("/")), "/x"},
      {ChangeDrive(U("/x/y"), U(":DISK:")), ":DISK:/x/y"},
      {ChangeDrive(U("rel"), U("/")), "rel"},
      {ChangeDrive(U("/x"), U("")), "/x"},
  });
  EXPECT_EQ(ExpandPath(U(""), U("a/../b")), QDir::currentPath() + U("/b"));
}

TEST(PathUtils, ShortensPathsToTheLimit) {
  struct TCase {
    const char* path;
    qsizetype maxLen;
    const char* expected;
  };
  // The full path has 24 characters and just fits that limit. At 23 the dots replace "docs", and
  // as the limit shrinks more folders go, from right to left. A name that is too long by itself
  // loses its beginning: ten places hold "..." and the last seven characters. At 3 there is no
  // room for dots, so the bare tail remains.
  const TCase cases[] = {
      {"/home/user/docs/file.txt", 100, "/home/user/docs/file.txt"},
      {"/home/user/docs/file.txt", 24, "/home/user/docs/file.txt"},
      {"/home/user/docs/file.txt", 23, "/home/user/.../file.txt"},
      {"/home/user/docs/file.txt", 18, "/home/.../file.txt"},
      {"/home/user/docs/file.txt", 13, "/.../file.txt"},
      {"/home/user/docs/file.txt", 12, ".../file.txt"},
      {"averyveryverylongname.txt", 10, "...ame.txt"},
      {"/home/user/", 8, "/.../"},
      {"abcdef", 3, "def"},
      {"abcdef", 0, ""},
      {"", 5, ""},
  };
  for (const auto& c : cases) {
    const QString shortened = ShortenPath(U(c.path), c.maxLen);
    EXPECT_EQ(shortened, U(c.expected)) << c.path << " " << c.maxLen;
    EXPECT_LE(shortened.size(), std::max<qsizetype>(c.maxLen, 0));
  }
}

TEST(PathUtils, ChecksNames) {
  EXPECT_TRUE(IsValidFileName(U("report 2024.txt")));
  EXPECT_TRUE(IsValidFileName(U("")));
  for (const char* bad : {"a|b", "a/b", "a\\b", "a:b", "a*b", "a?b", "a<b", "a>b", "a\"b", "a\tb"})
    EXPECT_FALSE(IsValidFileName(U(bad))) << bad;
  EXPECT_EQ(ReplaceInvalidChars(U("a:b/c\td"), QLatin1Char('_')), U("a_b_c_d"));

  EXPECT_FALSE(IsNotDotDir(U(".")));
  EXPECT_FALSE(IsNotDotDir(U("..")));
  EXPECT_TRUE(IsNotDotDir(U(".config")));
  EXPECT_FALSE(IsNotDotDir(U("$RECYCLE"), U("$~")));
  EXPECT_TRUE(IsNotDotDir(U("")));

  EXPECT_TRUE(MatchesFileMask(U("*.TXT"), U("a.txt")));
  // Matches although the name has no dot, so "*.*" does not demand an extension.
  EXPECT_TRUE(MatchesFileMask(U("*.*"), U("README")));
  EXPECT_FALSE(MatchesFileMask(U(""), U("a")));
  EXPECT_FALSE(MatchesFileMask(U("[ab"), U("a")));
}

TEST(PathUtils, FindsTheNearestExistingFolder) {
  TScratchDir scratch;
  ASSERT_TRUE(scratch.isValid());
  const QString root = scratch.path();
  ASSERT_TRUE(QDir().mkpath(root + U("/a/b")));
  // This path exists but is no folder, so the search has to move up to its parent.
  QFile file(root + U("/a/file.txt"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();

  const QString def = U("/default");
  struct TCase {
    QString path;
    QString expected;
  };
  // An existing folder comes back as written, trailing "/" included. Otherwise components drop off
  // the end until a folder is found, two for "missing/deeper" and at worst down to "/". Empty,
  // relative and ":USB:" input gives the default instead.
  const TCase cases[] = {
      {root + U("/a/b"), root + U("/a/b")},
      {root + U("/a/b/"), root + U("/a/b/")},
      {root + U("/a/b/missing/deeper"), root + U("/a/b")},
      {root + U("/a/file.txt"), root + U("/a")},
      {U("/kv-no-such-folder/x"), U("/")},
      {U(""), def},
      {U("relative/a"), def},
      {U(":USB:/a"), def},
  };
  for (const auto& c : cases)
    EXPECT_EQ(GetExistingDir(c.path, def), c.expected) << c.path.toStdString();
}

}  // namespace
