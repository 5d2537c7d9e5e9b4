#include "platform/mount_changes.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <QEventLoop>
#include <QTimer>

#include "platform/testing/scratch_dir.h"

namespace {

// Runs the event loop until changes reports a change or ten seconds pass.
bool WaitForChange(TMountChanges& changes) {
  QEventLoop loop;
  bool seen = false;
  QObject::connect(&changes, &TMountChanges::Changed, &loop, [&] {
    seen = true;
    loop.quit();
  });
  QTimer::singleShot(10000, &loop, &QEventLoop::quit);
  loop.exec();
  return seen;
}

}  // namespace

// A tmpfs mounted and then unmounted under the test's own folder is reported each time;
// a table that cannot be opened watches nothing.
TEST(MountChanges, MountAndUnmountAreEachReported) {
  TScratchDir scratch;
  ASSERT_TRUE(scratch.isValid());
  const QByteArray at = scratch.bytes() + "/mnt";
  ASSERT_EQ(::mkdir(at.constData(), 0755), 0);
  TMountChanges changes;
  ASSERT_TRUE(changes.WatchingForTests());
  if (::mount("tmpfs", at.constData(), "tmpfs", 0, "size=1m") != 0)
    GTEST_SKIP() << "this process may not mount a tmpfs";
  struct Unmount {
    QByteArray at;
    ~Unmount() { ::umount2(at.constData(), MNT_DETACH); }
  } unmount{at};
  ASSERT_TRUE(WaitForChange(changes));
  ASSERT_EQ(::umount2(at.constData(), 0), 0);
  EXPECT_TRUE(WaitForChange(changes));
}

TEST(MountChanges, AMissingTableIsNotWatched) {
  TMountChanges changes(nullptr, QStringLiteral("/nonexistent/mountinfo"));
  EXPECT_FALSE(changes.WatchingForTests());
}
