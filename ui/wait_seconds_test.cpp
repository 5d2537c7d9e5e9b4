#include "ui/wait_seconds.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

namespace {

TEST(WaitSecondsTest, RunsTheEventLoopUntilItsTimerFires) {
  bool ran = false;
  int interval = 0;
  // Runs inside the wait: proof that events are handled, then ends it as its time would.
  QTimer::singleShot(0, [&] {
    ran = true;
    auto* timer = QCoreApplication::instance()->findChild<QTimer*>(kWaitSecondsTimer,
                                                                   Qt::FindDirectChildrenOnly);
    ASSERT_NE(timer, nullptr);
    interval = timer->interval();
    timer->start(0);
  });
  WaitSeconds(0);  // counts as 1
  EXPECT_TRUE(ran);
  EXPECT_EQ(interval, 1000);
  EXPECT_EQ(QCoreApplication::instance()->findChild<QTimer*>(kWaitSecondsTimer), nullptr);
}

}  // namespace
