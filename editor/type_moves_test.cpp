/*
 * Checks moves between the two sides, the sort states and the size gauge. The move tests share one
 * entry whose sides hold 7 and 4 files, so the sum of 11 must survive each move. Names and stored
 * indexes are compared together as one string, which shows both the order and the renumbering
 * after deletions.
 */
#include "editor/type_moves.h"

#include <gtest/gtest.h>

namespace {

// Exclude: TXT (2 files, 10 B), LOG (1, 5), JPG (3, 300), <ohne> (1, 1); Include: DOC.
std::unique_ptr<TExtensionList> Entry() {
  auto e = std::make_unique<TExtensionList>(TTimePeriod{}, TSubDirMode::sdmNormal);
  const struct {
    const char* name;
    int files;
    std::int64_t bytes;
  } types[] = {{"TXT", 2, 10}, {"LOG", 1, 5}, {"JPG", 3, 300}, {"<ohne>", 1, 1}};
  for (const auto& t : types) {
    const qsizetype i = e->Exclude.Add(t.name);
    e->Exclude[i].Data.FileCount = t.files;
    e->Exclude[i].Data.SizeCount = t.bytes;
    // The totals grow with the rows, giving 7 files and 316 bytes for the excluded side.
    e->ECount += t.files;
    e->EBytes += t.bytes;
  }
  // The data are in the order index, file count, size.
  e->Include[e->Include.Add("DOC")].Data = {0, 4, 40};
  e->ICount = 4;
  e->IBytes = 40;
  return e;
}

// Writes a list as name:index pairs, such as "DOC:0,TXT:1", so one comparison covers order and
// indexes.
QString Listed(const TTypeList& list) {
  QStringList s;
  for (qsizetype i = 0; i < list.size(); ++i)
    s << list.at(i).Name + u':' + QString::number(list.at(i).Data.Index);
  return s.join(u',');
}

}  // namespace

TEST(TypeMovesTest, MovingSelectedTypesKeepsTheCountsAndIndexes) {
  auto e = Entry();
  // Three types at once, given in any order: the highest position moves first.
  const TTypeAnchors anchors = MoveTypes(*e, true, {2, 0, 3}, 1);
  EXPECT_EQ(Listed(e->Include), "DOC:0,<ohne>:1,JPG:2,TXT:3");
  EXPECT_EQ(Listed(e->Exclude), "LOG:0");
  // TXT from position 0 moved last and landed at 3; the anchor row 1 becomes -(1 + 1) = -2.
  EXPECT_EQ(anchors, (TTypeAnchors{3, -2}));
  EXPECT_EQ(e->ICount + e->ECount, 11);
  EXPECT_EQ(e->ICount, 10);
  // 40 bytes of DOC plus 1, 300 and 10 of the moved types; only the 5 of LOG stay behind.
  EXPECT_EQ(e->IBytes, 351);
  EXPECT_EQ(e->EBytes, 5);

  const TTypeAnchors back = MoveTypes(*e, false, {0}, 0);
  // With DOC gone from the front, the remaining indexes must close up from 0.
  EXPECT_EQ(Listed(e->Include), "<ohne>:0,JPG:1,TXT:2");
  EXPECT_EQ(Listed(e->Exclude), "LOG:0,DOC:1");
  EXPECT_EQ(back, (TTypeAnchors{-1, 1}));
  EXPECT_EQ(e->ECount, 5);

  // Positions out of range move nothing.
  EXPECT_EQ(MoveTypes(*e, true, {7}, 0), (TTypeAnchors{-1, -1}));
  EXPECT_EQ(e->Exclude.size(), 2);
}

TEST(TypeMovesTest, MovingAllEmptiesTheGivingSide) {
  auto e = Entry();
  EXPECT_EQ(MoveAllTypes(*e, true), (TTypeAnchors{-1, -1}));
  // The giving list is emptied from its end, so its types arrive in reverse order.
  EXPECT_EQ(Listed(e->Include), "DOC:0,<ohne>:1,JPG:2,LOG:3,TXT:4");
  EXPECT_TRUE(e->Exclude.isEmpty());
  EXPECT_EQ(e->ECount, 0);
  EXPECT_EQ(e->EBytes, 0);
  EXPECT_EQ(e->ICount, 11);
  MoveAllTypes(*e, false);
  EXPECT_TRUE(e->Include.isEmpty());
  EXPECT_EQ(e->ECount, 11);
  EXPECT_EQ(e->IBytes, 0);
}

TEST(TypeMovesTest, SortStatesAndOrder) {
  struct {
    int state, column, next;
  } clicks[] = {
      {0, 2, 2 | kSortDescending},  // sizes first sort descending
      {2 | kSortDescending, 2, 2},  // a second click ascending
      {2, 0, 0},
      {0, 0, kSortDescending},
      {kSortDescending, 1, 1 | kSortDescending},
  };
  for (const auto& c : clicks) EXPECT_EQ(NextSortState(c.state, c.column), c.next);

  // txt has fewer files but more bytes than LOG, so sorting by count and by size gives opposite
  // orders.
  const TTypeList::Item txt{"txt", {0, 2, 500}}, log{"LOG", {1, 9, 5}};
  EXPECT_TRUE(TypeRowLess(log, txt, 0));
  EXPECT_FALSE(TypeRowLess(txt, log, 0));
  EXPECT_TRUE(TypeRowLess(txt, log, kSortDescending));
  EXPECT_TRUE(TypeRowLess(txt, log, 1));
  EXPECT_TRUE(TypeRowLess(txt, log, 2 | kSortDescending));
  // A row never comes before itself.
  EXPECT_FALSE(TypeRowLess(txt, txt, 2));
}

TEST(TypeMovesTest, SizeGaugeLevels) {
  constexpr std::int64_t kMiB = 1048576;
  // The sizes sit on both sides of each change of scale: 1024, 102400, 1 MiB and 10 MiB; the last
  // two pass the upper limit of the level.
  struct {
    std::int64_t size;
    TSizeGauge gauge;
  } cases[] = {
      {0, {false, 0}},          {1024, {false, 0}},
      {1025, {false, 0}},       {30720, {false, 2}},  // 1.5 rounds to 2
      {51200, {false, 2}},                            // 2.5 rounds to the even 2
      {102400, {false, 5}},     {102401, {false, 6}},
      {kMiB, {false, 10}},      {kMiB + 1, {true, 1}},
      {3 * kMiB, {true, 2}},  // 1.5 rounds to 2
      {10 * kMiB, {true, 5}},   {10 * kMiB + 1, {true, 6}},
      {200 * kMiB, {true, 10}}, {std::int64_t{1} << 40, {true, 10}},
  };
  for (const auto& c : cases) EXPECT_EQ(SizeGauge(c.size), c.gauge) << c.size;
}
