/*
 * Runs the source list commands on small tasks built in memory, with no window. Task builds the
 * entries and Order reads their sequence back as one string, so a case can state the whole
 * expected list. Moves and type list anchors run from tables of cases, while the availability test
 * works on paths that do not exist.
 */
#include "editor/source_list.h"

#include <gtest/gtest.h>

#include "task/testing/fake_task_services.h"

namespace {

// Adds one entry per path in the order given and marks it available without looking at the disk.
// The caller must keep the returned pointer in a variable, since the tests work through a
// reference into it.
std::unique_ptr<TBackupTask> Task(std::initializer_list<const char*> paths) {
  auto t = std::make_unique<TBackupTask>(45000);
  for (const char* p : paths) {
    auto e = std::make_unique<TExtensionList>(t->NewPeriod, TSubDirMode::sdmNormal);
    e->VPath = e->SPath = QString::fromLatin1(p);
    e->IsAvailable = true;
    t->AddDir(std::move(e));
  }
  return t;
}

// Joining all paths lets one comparison catch a lost or doubled entry as well as a wrong place.
QString Order(const TBackupTask& t) {
  QStringList paths;
  for (const auto& e : t.Dirs) paths << e->VPath;
  return paths.join(u',');
}

}  // namespace

TEST(SourceListTest, MovesFollowTheEntryAndItsLastIndex) {
  struct {
    int selected;
    bool up;
    int lastIndex;
    int newSelection;
    int newLastIndex;
    const char* order;
  } cases[] = {
      {1, true, 1, 0, 0, "b,a,c"},  // the last shown entry moves up with it
      {1, true, 0, 0, 1, "b,a,c"},  // the neighbour's index takes the old place
      {1, false, 2, 2, 1, "a,c,b"},
      {1, false, 0, 2, 0, "a,c,b"},  // another entry keeps its index
      {0, true, 0, 0, 0, "a,b,c"},   // the first cannot go up
      {2, false, 2, 2, 2, "a,b,c"},  // the last cannot go down
      {-1, true, -1, -1, -1, "a,b,c"},
  };
  for (const auto& c : cases) {
    const auto tOwner = Task({"a", "b", "c"});
    TBackupTask& t = *tOwner;
    // Sorting starts switched on, so the check at the end of the loop also covers the cases in
    // which nothing moves.
    t.SortDirs = true;
    int last = c.lastIndex;
    EXPECT_EQ(MoveDirEntry(t, c.selected, c.up, last), c.newSelection);
    EXPECT_EQ(last, c.newLastIndex);
    EXPECT_EQ(Order(t), c.order);
    EXPECT_FALSE(t.SortDirs);
  }
  // A single entry has no neighbour to change places with, so selection 0 comes back.
  const auto singleOwner = Task({"a"});
  TBackupTask& single = *singleOwner;
  int last = 0;
  EXPECT_EQ(MoveDirEntry(single, 0, false, last), 0);
}

TEST(SourceListTest, SortingTwiceKeepsTheSortedOrder) {
  const auto tOwner = Task({"/c", "/A", "/b"});
  TBackupTask& t = *tOwner;
  const auto text = [](const TExtensionList& e) { return e.VPath; };
  EXPECT_EQ(ToggleSortDirs(t, 0, text), 2);  // "/c" is selected and stays selected
  EXPECT_TRUE(t.SortDirs);
  EXPECT_EQ(Order(t), "/A,/b,/c");
  // The second call only switches sorting off: the list does not return to "/c,/A,/b", so "/c"
  // stays at index 2.
  EXPECT_EQ(ToggleSortDirs(t, 2, text), 2);
  EXPECT_FALSE(t.SortDirs);
  EXPECT_EQ(Order(t), "/A,/b,/c");
}

TEST(SourceListTest, AvailabilityDecidesSelectionAndReplaceMenu) {
  const auto tOwner = Task({"a", "b"});
  TBackupTask& t = *tOwner;
  t.Dirs[0]->IsAvailable = false;
  EXPECT_EQ(SelectFirstAvailableDir(t), 1);
  // One entry of each kind enables all three commands. ReplaceSelected needs an available entry,
  // the other two an unavailable one, as the next two checks show.
  EXPECT_EQ(UpdateReplaceMenu(t), (TReplaceMenu{true, true, true}));
  t.Dirs[1]->IsAvailable = false;
  EXPECT_EQ(SelectFirstAvailableDir(t), -1);
  EXPECT_EQ(UpdateReplaceMenu(t), (TReplaceMenu{false, true, true}));
  t.Dirs[0]->IsAvailable = t.Dirs[1]->IsAvailable = true;
  EXPECT_EQ(UpdateReplaceMenu(t), (TReplaceMenu{true, false, false}));
}

TEST(SourceListTest, TypeListAnchors) {
  const QList<int> rows = {3, 0, 2};  // Index of each row in display order
  struct {
    int anchor;
    int row;
  } cases[] = {{0, 1}, {2, 2}, {7, -1}, {-1, 0}, {-3, 2}, {-9, 2}};
  // Anchor 2 finds the Index 2 at row 2 and anchor 7 finds none. Anchor -3 means row 3 - 1 = 2; -9
  // would be row 8, past the end, so the last row 2 is taken.
  for (const auto& c : cases) EXPECT_EQ(SelectTypeListItem(rows, c.anchor), c.row) << c.anchor;
  EXPECT_EQ(SelectTypeListItem({}, -1), -1);
}

TEST(SourceListTest, AvailabilityTestReportsAChangedSingleEntry) {
  TFakeTaskServices services;
  const auto oneOwner = Task({"/nonexistent/korvane-source"});
  TBackupTask& one = *oneOwner;
  // The entry was built as available, so finding its folder missing is a change, and it is the
  // only entry.
  EXPECT_TRUE(CheckDirsAvailable(one, services));
  EXPECT_FALSE(one.Dirs[0]->IsAvailable);
  EXPECT_FALSE(CheckDirsAvailable(one, services));  // unchanged now
  const auto twoOwner = Task({"/nonexistent/a", "/nonexistent/b"});
  TBackupTask& two = *twoOwner;
  EXPECT_FALSE(CheckDirsAvailable(two, services));
}

TEST(SourceListTest, SummaryCountsTickedEntriesOnly) {
  const auto tOwner = Task({"a", "b"});
  TBackupTask& t = *tOwner;
  t.Dirs[0]->ICount = 2;
  t.Dirs[0]->IBytes = 1024;
  t.Dirs[1]->ICount = 5;
  t.Dirs[1]->Selected = false;
  EXPECT_EQ(DirSummaryText(t), "2 files totaling 1 KiB");
  t.Dirs[1]->Selected = true;
  // The -1 values must be skipped, not added: a plain sum would give 1 file and 1023 bytes.
  t.Dirs[1]->ICount = t.Dirs[1]->IBytes = -1;  // not scanned yet
  EXPECT_EQ(DirSummaryText(t), "2 files totaling 1 KiB");
}
