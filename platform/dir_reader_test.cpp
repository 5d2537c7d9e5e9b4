/*
 * Runs the folder reader on real scratch folders. One test covers names that are not valid UTF-8
 * and their way through the codec and back, the other the refusal of links and the state after a
 * failed open.
 */
#include "platform/dir_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QSet>

#include "platform/file_name_codec.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/scratch_dir.h"

namespace {

void Touch(const QByteArray& path) {
  const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0) << path.constData();
  ::close(fd);
}

}  // namespace

TEST(DirReader, ListsNamesUnderTheirOwnBytes) {
  TScratchDir tmp;
  const QByteArray root = EncodeFileName(tmp.path());
  // The byte 0xe9 followed by "." is not valid UTF-8, so this name survives only if the codec
  // loses nothing.
  Touch(root + "/caf\xe9.txt");
  Touch(root + "/plain");
  ASSERT_EQ(::mkdir(root + "/sub", 0755), 0);

  TDirReader reader;
  ASSERT_EQ(reader.Open(tmp.path()), 0);
  QSet<QByteArray> raw;
  TDirEntry e;
  while (reader.Next(e)) {
    EXPECT_EQ(EncodeFileName(e.name), e.rawName);
    raw.insert(e.rawName);
    struct statx st {};
    ASSERT_EQ(reader.Stat(e.rawName, st), 0);
    EXPECT_EQ(S_ISDIR(st.stx_mode), e.rawName == "sub");
  }
  // Next() returns false at the end and on a read error alike; only Error() tells that the listing
  // is complete.
  EXPECT_EQ(reader.Error(), 0);
  EXPECT_EQ(raw, (QSet<QByteArray>{"caf\xe9.txt", "plain", "sub"}));

  // The decoded name leads back to the same file.
  struct statx st {};
  // The codec shows the undecodable byte 0xe9 as the lone surrogate U+DCE9.
  EXPECT_EQ(StatPath(tmp.path() + u"/caf\xdce9.txt"_qs, false, st), 0);
}

TEST(DirReader, OpeningWithoutFollowingRefusesALinkedFolder) {
  TScratchDir tmp;
  const QByteArray root = EncodeFileName(tmp.path());
  ASSERT_EQ(::mkdir(root + "/real", 0755), 0);
  ASSERT_EQ(::symlink("real", root + "/link"), 0);

  TDirReader reader;
  EXPECT_EQ(reader.Open(tmp.path() + "/link"), 0);
  EXPECT_NE(reader.Open(tmp.path() + "/link", false), 0);
  const int rootFd = ::open(root.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  EXPECT_EQ(reader.OpenAt(rootFd, "real"), 0);
  EXPECT_NE(reader.OpenAt(rootFd, "link"), 0);
  ::close(rootFd);
  EXPECT_EQ(reader.Open(tmp.path() + "/missing"), ENOENT);
  // Opening drops the folder held before, even when the new one fails, so no old descriptor is
  // left to use by mistake.
  EXPECT_EQ(reader.Fd(), -1);
}
