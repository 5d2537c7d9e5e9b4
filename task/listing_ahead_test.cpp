#include "task/listing_ahead.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <condition_variable>
#include <mutex>

#include "platform/testing/qt_printers.h"

namespace {

// The one reader is held at its first folder while the walk queues the next ones, so
// that the order in which it then reads them is the queue's alone: a folder begun later
// goes first (the walk enters it before the ones begun further up), one begun behind
// a waiting folder right after that one, and one begun behind a folder no longer
// waiting goes first as well.
TEST(ListingAhead, ReadsTheQueuedFoldersInTheWalksOrder) {
  std::mutex mutex;
  std::condition_variable changed;
  bool held = true;
  QStringList read;
  TListingAhead<QString> ahead(
      [&](const QString& folder) {
        std::unique_lock lock(mutex);
        read << folder;
        changed.notify_all();
        changed.wait(lock, [&] { return !held; });
        return folder + QStringLiteral(" listed");
      },
      1);
  ahead.Begin(QStringLiteral("first"));
  {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return !read.isEmpty(); });
  }
  ahead.Begin(QStringLiteral("later sibling"));
  ahead.Begin(QStringLiteral("sub"));
  ahead.Begin(QStringLiteral("next sub"), QStringLiteral("sub"));
  ahead.Begin(QStringLiteral("behind a read one"), QStringLiteral("first"));
  ahead.Begin(QStringLiteral("sub"), QStringLiteral("later sibling"));  // begun already
  const QStringList order = {QStringLiteral("first"), QStringLiteral("behind a read one"),
                             QStringLiteral("sub"), QStringLiteral("next sub"),
                             QStringLiteral("later sibling")};
  {
    std::unique_lock lock(mutex);
    held = false;
    changed.notify_all();
    changed.wait(lock, [&] { return read.size() == order.size(); });
  }
  for (const QString& folder : order)
    EXPECT_EQ(ahead.Take(folder), folder + QStringLiteral(" listed"));
  const std::lock_guard lock(mutex);
  EXPECT_EQ(read, order);
}

}  // namespace
