#include "backup/ftp_history_plan.h"

#include <gtest/gtest.h>

namespace {

using S = TFtpHistoryStep;

TEST(PlanFtpHistoryShift, MovesEachCopyUpFromTheOldestAndDropsTheOneBeyondTheLimit) {
  // Three copies kept; copies 1 to 3 exist and a stray copy 5 of an older setting.
  const QSet<QString> listed{"a.bak1.txt.gz", "a.bak2.txt.gz", "a.bak3.txt.gz", "a.bak5.txt.gz",
                             "a.txt.gz"};
  const TFtpHistoryPlan plan = PlanFtpHistoryShift(listed, "a.txt", ".bak#", ".gz", 3);
  const std::vector<S> expected{
      {"a.bak5.txt.gz", "", ""},
      {"a.bak3.txt.gz", "a.bak2.txt.gz", "a.bak3.txt.gz"},
      {"", "a.bak1.txt.gz", "a.bak2.txt.gz"},
  };
  EXPECT_EQ(plan.Steps, expected);
  EXPECT_EQ(plan.FirstCopy, "a.bak1.txt.gz");
}

TEST(PlanFtpHistoryShift, TakesCopiesOfTheOtherWidthIntoTheCurrentOne) {
  // A history of twelve: two-digit numbers; a one-digit copy 1 from a shorter history
  // moves to "02", a two-digit "09" to "10".
  const QSet<QString> listed{"r.bak1", "r.bak09", "r.bak12"};
  const TFtpHistoryPlan plan = PlanFtpHistoryShift(listed, "r", ".bak#", "", 12);
  const std::vector<S> expected{
      {"r.bak12", "", ""},
      {"", "r.bak09", "r.bak10"},
      {"", "r.bak1", "r.bak02"},
  };
  EXPECT_EQ(plan.Steps, expected);
  EXPECT_EQ(plan.FirstCopy, "r.bak01");
}

TEST(PlanFtpHistoryShift, AnEmptyFolderNeedsNoStep) {
  const TFtpHistoryPlan plan = PlanFtpHistoryShift({}, "x.doc", "-#", ".enc", 2);
  EXPECT_TRUE(plan.Steps.empty());
  EXPECT_EQ(plan.FirstCopy, "x-1.doc.enc");
}

}  // namespace
