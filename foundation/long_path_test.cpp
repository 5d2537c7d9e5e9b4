/*
 * Checks the path functions against the real file system, on small trees that the fixture creates.
 * Tests set up files, folders and links, call the functions, and compare the results and, where
 * something was moved or deleted, what is left on disk. Steps within a test build on each other,
 * so their order matters.
 */
#include "foundation/long_path.h"

#include "platform/archive_store.h"
#include "platform/file_attributes.h"
#include "platform/file_system.h"
#include "platform/testing/file_fixture.h"
#include "platform/testing/qt_printers.h"
#include "platform/win_error.h"

using LongPath = FileFixture;

TEST_F(LongPath, MovesNeverReplaceAnExistingName) {
  // The byte E9 followed by a full stop is not valid UTF-8, so these moves also show that such a
  // name survives the path conversion.
  Write("/caf\xe9.txt", "mine");
  Write("/taken", "theirs");
  EXPECT_EQ(ExtMoveFile(RealFileSystem(), Path("/caf\xe9.txt"), Path("/taken")),
            kErrorAlreadyExists);
  EXPECT_EQ(Read("/taken"), "theirs");
  EXPECT_EQ(Read("/caf\xe9.txt"), "mine");
  MkDir("/dir");
  // An existing folder blocks the move as a file does; the source is not moved into it.
  EXPECT_EQ(ExtMoveFile(RealFileSystem(), Path("/caf\xe9.txt"), Path("/dir")), kErrorAlreadyExists);

  EXPECT_EQ(ExtMoveFile(RealFileSystem(), Path("/caf\xe9.txt"), Path("/dir/caf\xe9.moved")),
            kErrorSuccess);
  EXPECT_EQ(Read("/dir/caf\xe9.moved"), "mine");
  EXPECT_FALSE(Exists("/caf\xe9.txt"));
  // A missing source and a missing target folder give different codes: file not found here, path
  // not found in the next check.
  EXPECT_EQ(ExtMoveFile(RealFileSystem(), Path("/missing"), Path("/new")), kErrorFileNotFound);
  EXPECT_EQ(ExtMoveFile(RealFileSystem(), Path("/dir/caf\xe9.moved"), Path("/no/dir/x")),
            kErrorPathNotFound);

  // A rename reports a move failure as it is and a later attribute failure negated.
  EXPECT_EQ(ExtRenameFile(RealFileSystem(), Path("/dir/caf\xe9.moved"), Path("/taken"),
                          kFileAttributeArchive),
            static_cast<std::int32_t>(kErrorAlreadyExists));
  EXPECT_EQ(ExtRenameFile(RealFileSystem(), Path("/dir/caf\xe9.moved"), Path("/r1"),
                          kFileAttributeReadOnly),
            0);
  // The read-only attribute shows on Linux as a mode without write bits.
  EXPECT_EQ(Mode("/r1"), 0444u);
  SetArchiveStoreFile(QStringLiteral("/proc/version/x.db"));  // a store that cannot be written
  // The move to /r2 works and only the attribute step fails, which the minus sign reports; the
  // content is then found under the new name.
  EXPECT_EQ(ExtRenameFile(RealFileSystem(), Path("/r1"), Path("/r2"), kFileAttributeNormal),
            -static_cast<std::int32_t>(WinErrorFromErrno(EIO)));
  EXPECT_EQ(Read("/r2"), "mine");
}

TEST_F(LongPath, ExistenceOfFilesFoldersAndLinks) {
  MkDir("/dir");
  Write("/file", "x");
  Link("dir", "/dirlink");
  Link("file", "/filelink");
  Link("gone", "/dangling");
  struct Case {
    QByteArray path;
    bool fileNoFollow, fileFollow, dirNoFollow, dirFollow;
  };
  // The dangling link is the telling row: not followed it exists as a file, followed it is
  // nothing. A link to a folder is a folder either way.
  const Case cases[] = {
      {"/file", true, true, false, false},      {"/dir", false, false, true, true},
      {"/filelink", true, true, false, false},  {"/dirlink", false, false, true, true},
      {"/dangling", true, false, false, false}, {"/missing", false, false, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExtFileExists(RealFileSystem(), Path(c.path), false), c.fileNoFollow)
        << c.path.constData();
    EXPECT_EQ(ExtFileExists(RealFileSystem(), Path(c.path), true), c.fileFollow)
        << c.path.constData();
    EXPECT_EQ(ExtDirectoryExists(RealFileSystem(), Path(c.path), false), c.dirNoFollow)
        << c.path.constData();
    EXPECT_EQ(ExtDirectoryExists(RealFileSystem(), Path(c.path), true), c.dirFollow)
        << c.path.constData();
  }
}

TEST_F(LongPath, DeletionOfFilesLinksAndFolders) {
  MkDir("/dir");
  Write("/file", "x");
  Link("file", "/filelink");
  EXPECT_EQ(ExtDeleteFile(RealFileSystem(), Path("/missing"), true), kErrorFileNotFound);
  // Same missing path as above, but here absence counts as success.
  EXPECT_EQ(ExtDeleteExistingFile(RealFileSystem(), Path("/missing"), true), kErrorSuccess);
  EXPECT_EQ(ExtDeleteFile(RealFileSystem(), Path("/filelink"), true),
            kErrorSuccess);  // the link only
  EXPECT_EQ(Read("/file"), "x");
  // Mode 0444 makes the file read-only, so the erase has to clear that bit first.
  ASSERT_EQ(::chmod(Raw("/file").constData(), 0444), 0);
  EXPECT_TRUE(ExtEraseFile(RealFileSystem(), Path("/file"), true));
  EXPECT_FALSE(Exists("/file"));
  EXPECT_EQ(ExtDeleteFile(RealFileSystem(), Path("/dir"), false), kErrorAccessDenied);

  ASSERT_EQ(::chmod(Raw("/dir").constData(), 0555), 0);
  ASSERT_TRUE(ExtForceDirectories(RealFileSystem(), Path("/dir2/a/b")));
  // Only /dir2/a/b was asked for, but its parents were created too, which is why /dir2 is not
  // empty.
  EXPECT_EQ(ExtRemoveDirectory(RealFileSystem(), Path("/dir2")), kErrorDirNotEmpty);
  EXPECT_EQ(ExtRemoveDir(RealFileSystem(), Path("/dir"), true), kErrorSuccess);
  // A missing folder gives path not found, where a missing file gave file not found.
  EXPECT_EQ(ExtRemoveDirectory(RealFileSystem(), Path("/missing")), kErrorPathNotFound);
}

TEST_F(LongPath, AgesAndRootTimes) {
  EXPECT_DOUBLE_EQ(ExtFileAgeDef(RealFileSystem(), Path("/missing"), 123.5), 123.5);
  Write("/f", "x");
  // The UTC time is turned into local time before it is set, and read back as local time below, so
  // the check does not depend on the time zone of the machine.
  ASSERT_EQ(
      ExtSetLocalWriteTime(
          RealFileSystem(), Path("/f"),
          DateTimeToFileTime(FileTimeToLocalDateTime(UnixNanosToFileTime(1600000000, 0))), false),
      kErrorSuccess);
  EXPECT_DOUBLE_EQ(ExtFileAgeDef(RealFileSystem(), Path("/f"), 0),
                   FileTimeToLocalDateTime(UnixNanosToFileTime(1600000000, 0)));
  EXPECT_EQ(
      ExtSetDirTimestamps(RealFileSystem(), QStringLiteral("/"), TFileTimestamps(), false, true),
      kErrorSuccess);
}
