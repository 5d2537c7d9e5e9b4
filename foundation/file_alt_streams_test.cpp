#include "foundation/file_alt_streams.h"

#include <gtest/gtest.h>
#include <sys/xattr.h>

#include "platform/testing/scratch_dir.h"

namespace {

TEST(KeepsAltStreams, AsksTheFileSystemOfTheNearestExistingFolder) {
  TScratchDir dir;
  ASSERT_TRUE(dir.Write("probe", "x"));
  // What the file system really does with an attribute, found by writing one.
  const QByteArray probe = dir.Path("probe").toUtf8();
  const bool takes = ::setxattr(probe.constData(), "user.kv", "1", 1, 0) == 0;
  EXPECT_EQ(KeepsAltStreams(dir.path()), takes);
  EXPECT_EQ(KeepsAltStreams(dir.Path("not/yet/made")), takes);
  EXPECT_FALSE(KeepsAltStreams(QStringLiteral("relative/folder")));
  EXPECT_FALSE(KeepsAltStreams(QString()));
  // /proc takes no user attributes.
  EXPECT_FALSE(KeepsAltStreams(QStringLiteral("/proc/self")));
}

}  // namespace
