#include "platform/file_attributes.h"

#include "platform/archive_store.h"
#include "platform/file_name_codec.h"
#include "tests/support/qt_printers.h"
#include "tests/support/file_fixture.h"

#include <gtest/gtest.h>

namespace {

class FileAttributes : public FileFixture {
 protected:
  void SetUp() override {
    FileFixture::SetUp();
    MkDir("/tree");
  }
  std::uint32_t Attr(const QByteArray& rel, bool follow = false) {
    std::uint32_t a = 0;
    EXPECT_EQ(ReadFileAttributes(Path(rel), follow, a), 0) << rel.constData();
    return a;
  }
};

}  // namespace

TEST_F(FileAttributes, MapsModeNameAndKind) {
  Write("/tree/plain", "x");
  Write("/tree/.dot", "x");
  MkDir("/tree/dir");
  Link("dir", "/tree/dirlink");
  Link("plain", "/tree/filelink");
  Link("gone", "/tree/dangling");
  ASSERT_EQ(::chmod(Raw("/tree/dir"), 0555), 0);

  struct Case {
    QByteArray path;
    bool follow;
    std::uint32_t attr;
  };
  const Case cases[] = {
      {"/tree/plain", false, kFileAttributeArchive},  // new file: never cleared
      {"/tree/.dot", false, kFileAttributeHidden | kFileAttributeArchive},
      {"/tree/dir", false, kFileAttributeDirectory | kFileAttributeReadOnly},
      {"/tree/dirlink", false, kFileAttributeReparsePoint | kFileAttributeDirectory},
      {"/tree/dirlink", true, kFileAttributeDirectory | kFileAttributeReadOnly},
      {"/tree/filelink", false, kFileAttributeReparsePoint},
      {"/tree/filelink", true, kFileAttributeArchive},
      {"/tree/dangling", false, kFileAttributeReparsePoint},
  };
  for (const Case& c : cases) EXPECT_EQ(Attr(c.path, c.follow), c.attr) << c.path.constData();

  std::uint32_t a = 0;
  EXPECT_EQ(ReadFileAttributes(Path("/tree/dangling"), true, a), ENOENT);
  EXPECT_EQ(ReadFileAttributes(Path("/tree/missing"), false, a), ENOENT);
}

TEST_F(FileAttributes, ArchiveBitFollowsWritesUnderTheNamesOwnBytes) {
  const QByteArray name = "/tree/caf\xe9.txt";
  Write(name, "one");
  EXPECT_EQ(Attr(name), kFileAttributeArchive);

  ASSERT_EQ(WriteFileAttributes(Path(name), kFileAttributeNormal, false), 0);  // reset
  EXPECT_EQ(Attr(name), kFileAttributeNormal);
  // Reached through a linked folder it is the same file.
  Link("tree", "/alias");
  EXPECT_EQ(Attr("/alias/caf\xe9.txt"), kFileAttributeNormal);

  Write(name, "more", O_APPEND);  // a change sets it again
  EXPECT_EQ(Attr(name), kFileAttributeArchive);
  ASSERT_EQ(WriteFileAttributes(Path(name), 0, false), 0);
  ASSERT_EQ(WriteFileAttributes(Path(name), kFileAttributeArchive, false), 0);
  EXPECT_EQ(Attr(name), kFileAttributeArchive);
}

TEST_F(FileAttributes, ReadOnlyIsTheOwnersWriteBitAndLinksAreOnlyFollowedWhenAsked) {
  Write("/tree/f", "x");
  ASSERT_EQ(::chmod(Raw("/tree/f"), 0664), 0);
  ASSERT_EQ(WriteFileAttributes(Path("/tree/f"), kFileAttributeReadOnly, false), 0);
  EXPECT_EQ(Mode("/tree/f"), 0444u);
  EXPECT_EQ(Attr("/tree/f"), kFileAttributeReadOnly);  // and archive cleared
  ASSERT_EQ(WriteFileAttributes(Path("/tree/f"), kFileAttributeArchive, false), 0);
  EXPECT_EQ(Mode("/tree/f"), 0644u);

  Link("f", "/tree/link");
  EXPECT_EQ(WriteFileAttributes(Path("/tree/link"), kFileAttributeReadOnly, false), 0);
  EXPECT_EQ(Mode("/tree/f"), 0644u);
  EXPECT_EQ(WriteFileAttributes(Path("/tree/link"), kFileAttributeReadOnly, true), 0);
  EXPECT_EQ(Mode("/tree/f"), 0444u);

  EXPECT_EQ(WriteFileAttributes(Path("/tree/missing"), 0, false), ENOENT);
}
