/*
 * Checks the row text, the mapping between boxes and options in both directions, and the interval
 * ranges with fixed examples.
 */
#include "monitor/monitor_window_rules.h"

#include <gtest/gtest.h>

#include "ui/taskbar_position.h"

namespace {

TEST(MonitorWindowRulesTest, RowsBoxesAndRanges) {
  EXPECT_EQ(FolderRowText(0, QStringLiteral("/home/anna/My Documents"), false),
            QStringLiteral("01: /home/anna/My Documents"));
  // Row 11 is shown as 12, a number that needs no leading zero; row 0 above covers the padded
  // case.
  EXPECT_EQ(FolderRowText(11, QStringLiteral("/mnt/usb"), true),
            QStringLiteral("12: /mnt/usb (not found)"));
  // Exactly the checked boxes; options without a box are dropped.
  const TWatchOptions watches = WatchesOfBoxes({true, false, true, false, true});
  EXPECT_EQ(watches, (TWatchOptions{TWatchOption::woFileName, TWatchOption::woSize,
                                    TWatchOption::woCreation}));
  // woDirName has no box and leaves no trace; woLastWrite is entry 3 of kChangeBoxOptions, so only
  // the fourth box is ticked.
  EXPECT_EQ(BoxesOfWatches(TWatchOptions{TWatchOption::woLastWrite, TWatchOption::woDirName}),
            (std::array<bool, 5>{false, false, false, true, false}));
  const TIntervalRange seconds = IntervalRange(TIntervalUnit::Seconds);
  const TIntervalRange minutes = IntervalRange(TIntervalUnit::Minutes);
  EXPECT_EQ(std::tuple(seconds.Minimum, seconds.Maximum, seconds.Step, seconds.Value),
            std::tuple(5, 295, 5, 30));
  EXPECT_EQ(std::tuple(minutes.Minimum, minutes.Maximum, minutes.Step, minutes.Value),
            std::tuple(1, 360, 1, 5));
}

}  // namespace
