/*
 * Exercises the list through its public calls, with a fresh list in each test or table case.
 * Expected positions follow from the order of the adding calls, since each returns the next index
 * from 0. The search test deliberately mixes searches with changes, so that an index already built
 * has to be extended or rebuilt before the next answer.
 */
#include "tools/file_transfer_list.h"

#include <gtest/gtest.h>

#include "platform/testing/qt_printers.h"

namespace {

TEST(FileTransferList, KindsAndShortForms) {
  TFileTransferList list;
  // The numbers are time 5, attributes 0, directory index 7, unpacked size 10 and stored size 4.
  const int member = list.AddItem("a", TFileType::ftZipFile, "x/a", "/d/x/a", 5, 0, 7, 10, 4, true,
                                  false, true, true);
  const int noDest = list.AddItem("b", TFileType::ftFile, "/src/b", 9, 3, 0x20);
  const int error = list.AddError("Error reading");
  const int selected = list.AddAndSelectItem(".", TFileType::ftDir, "/b", "/d", 1, 0x10);

  // The call returns a value, whose life the const reference extends. It is a snapshot, so later
  // changes to the list do not show in it.
  const TFileTransferInfo& m = list.GetFileTransferInfo(member);
  EXPECT_EQ(m.FType, TFileType::ftFile);
  EXPECT_TRUE(m.FromZip);
  EXPECT_EQ(m.FName, "a");
  EXPECT_EQ(m.DirIndex, 7);
  EXPECT_EQ(list.GetFileType(member), TFileType::ftFile);

  const TFileTransferInfo& n = list.GetFileTransferInfo(noDest);
  EXPECT_TRUE(n.FDest.isEmpty());
  EXPECT_TRUE(n.FName.isEmpty());
  EXPECT_EQ(n.FSize, 3);
  EXPECT_FALSE(n.IsSelected);

  EXPECT_EQ(list.GetFileType(error), TFileType::ftError);
  EXPECT_EQ(list.Text(error), "Error reading");
  EXPECT_TRUE(list.GetSelected(selected));

  list.SetError(noDest, "gone");
  EXPECT_EQ(list.GetFileType(noDest), TFileType::ftError);
  EXPECT_EQ(list.Text(noDest), "gone");
}

TEST(FileTransferList, IndexesOutOfRangeGiveNoItemAndChangeNothing) {
  TFileTransferList list;
  list.AddItem("a", TFileType::ftFile, "/s/a", "/d/a", 1, 0);
  // With one line only index 0 is valid; -1 and 1 are its nearest neighbours outside the range.
  for (int index : {-1, 1}) {
    const TFileTransferInfo none = list.GetFileTransferInfo(index);
    EXPECT_EQ(none.FType, TFileType::ftNone);
    EXPECT_TRUE(none.FSource.isEmpty() && none.FDest.isEmpty() && none.FName.isEmpty());
    EXPECT_EQ(none.FTimeStamp, list.NoItem().FTimeStamp);
    // The addresses are compared to show that Facts gives the shared NoItem itself and not a copy.
    EXPECT_EQ(&list.Facts(index), &list.NoItem());
    EXPECT_EQ(list.GetFileType(index), TFileType::ftNone);
    EXPECT_FALSE(list.GetSelected(index));
    // Since out-of-range reads share NoItem, a write that reached it would change later answers;
    // the checks after the loop would show that.
    list.SetSelected(index, true);
    list.SetFileType(index, TFileType::ftDir);
    list.UpdateItem(index, "/x", 99, 0, 0, 0, 0, false, false, false);
    list.SetError(index, "e");
    list.RemoveEntry(index);
  }
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(list.NoItem().FType, TFileType::ftNone);
  EXPECT_TRUE(list.NoItem().FSource.isEmpty());
  EXPECT_FALSE(list.GetSelected(0));
}

// The entry has time 10, so the cases lie one second before, exactly at and one second after it.
TEST(FileTransferList, UpdateItemOnlyForALaterTime) {
  struct TCase {
    qint64 time;
    bool replaced;
  } cases[] = {{9, false}, {10, false}, {11, true}};
  for (const TCase& c : cases) {
    // An accepted update changes time and source, so each case needs its own list.
    TFileTransferList list;
    const int i = list.AddItem("a", TFileType::ftFile, "/old/a", "/d/a", 10, 1, 0, 5, 5, false,
                               false, false, true);
    list.UpdateItem(i, "/new/a", c.time, 2, 3, 8, 4, true, true, true);
    const TFileTransferInfo& e = list.GetFileTransferInfo(i);
    EXPECT_EQ(e.FSource, c.replaced ? "/new/a" : "/old/a") << c.time;
    EXPECT_EQ(e.USize, c.replaced ? 8 : 5) << c.time;
    EXPECT_EQ(e.Encrypted, c.replaced) << c.time;
    EXPECT_EQ(e.FDest, "/d/a");
    EXPECT_TRUE(e.IsSelected);
    // The index follows the new source.
    EXPECT_EQ(list.IndexOfSourceFile("/new/a", -1), c.replaced ? 0 : -1);
  }
}

TEST(FileTransferList, SearchesFindTheLowestExactMatch) {
  TFileTransferList list;
  list.AddItem("r", TFileType::ftRoot, "/s", "/d", 0, 0);
  list.AddItem("a", TFileType::ftFile, "/s/a", "/d/a", 0, 0);
  list.AddItem("A", TFileType::ftFile, "/s/A", "/d/A", 0, 0);
  list.AddItem("a2", TFileType::ftFile, "/s2/a", "/d/a", 0, 0);
  EXPECT_EQ(list.IndexOfDestFile("/d/a"), 1);
  EXPECT_EQ(list.IndexOfDestFile("/d/A"), 2);
  EXPECT_EQ(list.IndexOfDestFile("/d/b"), -1);
  // "/s/A" is at index 2: a limit of 0 or 2 ends before it, 3 just includes it and -1 means no
  // limit.
  struct TCase {
    int maxCount;
    int found;
  } cases[] = {{-1, 2}, {0, -1}, {2, -1}, {3, 2}};
  for (const TCase& c : cases)
    EXPECT_EQ(list.IndexOfSourceFile("/s/A", c.maxCount), c.found) << c.maxCount;
  // Appends after a search, removal and destination changes keep the answers right.
  list.AddItem("a3", TFileType::ftFile, "/s3/a", "/d/a", 0, 0);
  EXPECT_EQ(list.IndexOfDestFile("/d/a"), 1);
  list.RemoveEntry(1);
  EXPECT_EQ(list.IndexOfDestFile("/d/a"), 2);
  TFileTransferInfo moved = list.GetFileTransferInfo(1);
  moved.FDest = "/d/a";
  list.ReplaceEntry(1, moved);
  EXPECT_EQ(list.IndexOfDestFile("/d/a"), 1);
  EXPECT_EQ(list.IndexOfDestFile("/d/A"), -1);
}

TEST(FileTransferList, SortsMoveTextAndEntryTogether) {
  TFileTransferList list;
  const qint64 y2024 = 1704067200, y2020 = 1577836800;
  // This form takes the time and then the stored size. By date the order is old, mid, new; by size
  // it is old with 5 MiB, new with 1024 bytes, mid with 10.
  list.AddItem("new", TFileType::ftFile, "/n", y2024, 1024, 0);
  list.AddItem("old", TFileType::ftFile, "/o", y2020, 5 * 1024 * 1024, 0);
  list.AddItem("mid", TFileType::ftFile, "/m", y2020 + 1, 10, 0);
  list.SortByDate();
  EXPECT_EQ(list.Text(0), "old");
  EXPECT_EQ(list.Text(1), "mid");
  EXPECT_EQ(list.GetFileTransferInfo(2).FSource, "/n");
  // This search builds the source index, which the sort by size then has to drop.
  EXPECT_EQ(list.IndexOfSourceFile("/n", -1), 2);
  list.SortBySize();
  EXPECT_EQ(list.Text(0), "old");
  EXPECT_EQ(list.Text(1), "new");
  EXPECT_EQ(list.GetFileTransferInfo(2).FSize, 10);
}

TEST(FileTransferList, KindPredicates) {
  EXPECT_TRUE(IsFileEntry(TFileType::ftLink));
  EXPECT_TRUE(IsFileEntry(TFileType::ftFile));
  EXPECT_FALSE(IsFileEntry(TFileType::ftDir));
  // An empty folder counts as a folder only when the caller asks for it.
  EXPECT_FALSE(IsDirEntry(TFileType::ftEmpty, false));
  EXPECT_TRUE(IsDirEntry(TFileType::ftEmpty, true));
  EXPECT_TRUE(IsDirEntry(TFileType::ftDir, false));
}

}  // namespace
