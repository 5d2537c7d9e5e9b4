/*
 * Checks the order that PageFilesOrder gives for each column in both directions, on four files
 * with ties in size and time.
 */
#include "restore-program/page_folder.h"

#include <gtest/gtest.h>

#include "platform/testing/qt_printers.h"

namespace {

// Each column sorts both ways; equal sizes and times keep name order in either
// direction, and names compare without case.
TEST(PageFiles, EveryColumnSortsBothWaysWithNamesBreakingTies) {
  // b.txt and c.txt tie on size 10, b.txt and d.txt on time 300. Descending must swap each pair as
  // well, so a sort that merely left equal files in place would fail there.
  const QList<TPageEntry> files = {{"b.txt", false, 10, 300},
                                   {"A.txt", false, 20, 100},
                                   {"c.txt", false, 10, 200},
                                   {"d.txt", false, 5, 300}};
  struct TCase {
    TPageColumn Column;
    bool Descending;
    QStringList Order;
  };
  const TCase cases[] = {
      {TPageColumn::pcName, false, {"A.txt", "b.txt", "c.txt", "d.txt"}},
      {TPageColumn::pcName, true, {"d.txt", "c.txt", "b.txt", "A.txt"}},
      {TPageColumn::pcSize, false, {"d.txt", "b.txt", "c.txt", "A.txt"}},
      {TPageColumn::pcSize, true, {"A.txt", "c.txt", "b.txt", "d.txt"}},
      {TPageColumn::pcDate, false, {"A.txt", "c.txt", "b.txt", "d.txt"}},
      {TPageColumn::pcDate, true, {"d.txt", "b.txt", "c.txt", "A.txt"}},
  };
  for (const TCase& c : cases) {
    QStringList names;
    // The result holds positions, so they are turned back into names for the comparison.
    for (int i : PageFilesOrder(files, c.Column, c.Descending)) names << files[i].Name;
    EXPECT_EQ(names, c.Order) << int(c.Column) << (c.Descending ? " descending" : " ascending");
  }
}

}  // namespace
