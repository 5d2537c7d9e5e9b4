/*
 * Runs AddTaskToList over a table of files and indexes, each case on a fresh list of three
 * entries. The order of the names, the returned index and the object stored at that index are
 * compared, which together tell an insertion, a move and an untouched list apart.
 */
#include "ui/task_list.h"

#include <gtest/gtest.h>

namespace {

const QString kTaskFolder = QStringLiteral("/home/u/Korvane/");

// The objects 1 to 3 differ from the 9 that the test passes in, so an entry's object shows whether
// it was replaced.
THistEntries Three() {
  return {{QStringLiteral("daily.buj"), 1},
          {QStringLiteral("sub/weekly.buj"), 2},
          {QStringLiteral("/other/x.buj"), 3}};
}

struct TAddCase {
  const char* file;
  int index;
  QStringList texts;
  int at;
  int object;  // of the entry at the returned index
};

// "Daily.buj" differs from "daily.buj" in case alone and must become an entry of its own. A file
// outside kTaskFolder keeps its full path.
TEST(TaskListTest, AddsRelativeNamesWhereTheIndexSays) {
  const TAddCase cases[] = {
      {"/home/u/Korvane/new.buj",
       -1,
       {"new.buj", "daily.buj", "sub/weekly.buj", "/other/x.buj"},
       0,
       9},
      {"/home/u/Korvane/new.buj",
       2,
       {"daily.buj", "sub/weekly.buj", "new.buj", "/other/x.buj"},
       2,
       9},
      {"/home/u/Korvane/new.buj",
       3,
       {"daily.buj", "sub/weekly.buj", "/other/x.buj", "new.buj"},
       3,
       9},
      {"/home/u/Korvane/new.buj",
       40,
       {"daily.buj", "sub/weekly.buj", "/other/x.buj", "new.buj"},
       3,
       9},
      {"/elsewhere/new.buj",
       0,
       {"/elsewhere/new.buj", "daily.buj", "sub/weekly.buj", "/other/x.buj"},
       0,
       9},
      {"/home/u/Korvane/Daily.buj",
       0,
       {"Daily.buj", "daily.buj", "sub/weekly.buj", "/other/x.buj"},
       0,
       9},
      // listed further down and no index: to the top with the new object
      {"/home/u/Korvane/sub/weekly.buj", -1, {"sub/weekly.buj", "daily.buj", "/other/x.buj"}, 0, 9},
      {"/other/x.buj", -5, {"/other/x.buj", "daily.buj", "sub/weekly.buj"}, 0, 9},
      // listed already otherwise: nothing changes
      {"/home/u/Korvane/daily.buj", -1, {"daily.buj", "sub/weekly.buj", "/other/x.buj"}, 0, 1},
      {"/home/u/Korvane/daily.buj", 2, {"daily.buj", "sub/weekly.buj", "/other/x.buj"}, 0, 1},
      {"/other/x.buj", 0, {"daily.buj", "sub/weekly.buj", "/other/x.buj"}, 2, 3},
  };
  for (const TAddCase& c : cases) {
    THistEntries list = Three();
    const int at = AddTaskToList(list, kTaskFolder, QString::fromUtf8(c.file), c.index, 9);
    QStringList texts;
    for (const THistEntry& e : list) texts << e.text;
    EXPECT_EQ(texts, c.texts) << c.file << " " << c.index;
    // Stops the test on a wrong index, because the next line uses at to reach into the list.
    ASSERT_EQ(at, c.at) << c.file << " " << c.index;
    EXPECT_EQ(list[at].object.toInt(), c.object) << c.file << " " << c.index;
  }
}

}  // namespace
