#include "planer/settings_merge.h"

#include <gtest/gtest.h>

namespace {

TSchedTask Schedule(const char* name, int nextCyc) {
  TSchedTask t;
  t.SName = QString::fromLatin1(name);
  t.Task = QStringLiteral("/t/") + t.SName + QStringLiteral(".buj");
  t.NextCyc = nextCyc;
  t.LastDay = nextCyc ? 46000 + nextCyc : 0;
  return t;
}

TEST(SettingsMergeTest, RunsOfUnchangedSchedulesKeepTheirCounters) {
  const TSchedules loaded{Schedule("a", 3), Schedule("b", 1), Schedule("c", 0)};
  // Runs stored new counters for a and b meanwhile.
  const TSchedules onDisk{Schedule("a", 4), Schedule("b", 2), Schedule("c", 0)};
  TSchedules shown = loaded;
  shown[1].Cycles = 5;  // b replaced in the window: starts over
  shown[1].NextCyc = 0;
  shown.append(Schedule("d", 0));
  EXPECT_TRUE(TakeOverRunCounters(shown, loaded, onDisk));
  EXPECT_EQ(shown[0].NextCyc, 4);
  EXPECT_EQ(shown[0].LastDay, 46004);
  EXPECT_EQ(shown[1].NextCyc, 0);
  EXPECT_EQ(shown[3].NextCyc, 0);
}

TEST(SettingsMergeTest, OtherChangesOfTheFileAreNotTakenSilently) {
  const TSchedules loaded{Schedule("a", 3)};
  TSchedules onDisk{Schedule("a", 4), Schedule("new", 0)};
  TSchedules shown = loaded;
  EXPECT_FALSE(TakeOverRunCounters(shown, loaded, onDisk));
  EXPECT_EQ(shown[0].NextCyc, 4);  // the run is taken over all the same
  onDisk = {Schedule("a", 4)};
  onDisk[0].Steps = 10;  // redefined by another window: its counters belong to it
  shown = loaded;
  EXPECT_FALSE(TakeOverRunCounters(shown, loaded, onDisk));
  EXPECT_EQ(shown[0].NextCyc, 3);
}

}  // namespace
