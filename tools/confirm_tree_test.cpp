#include "tools/confirm_tree.h"

#include <gtest/gtest.h>

namespace {

// A restore scan's list: the root folder with two files, "sub" with one, "sub/deep"
// with two, and an empty folder.
struct TScanList {
  TFileTransferList list;
  int a, b, c, d, e, rootDir, sub, deep, empty;
  TScanList() {
    list.AddItem("/b", TFileType::ftRoot, "/b/", "/t/", 0, 0);
    rootDir = list.AddAndSelectItem("./", TFileType::ftDir, "/b/", "/t/", 0, 0);
    a = list.AddItem("a.txt", TFileType::ftFile, "/b/a.txt", "/t/a.txt", 30, 0, 0, 100, 10, false,
                     false, false, true);
    b = list.AddItem("B.doc", TFileType::ftFile, "/b/B.doc", "/t/B.doc", 10, 0, 0, 300, 30, false,
                     false, false, true);
    sub = list.AddAndSelectItem("./sub", TFileType::ftDir, "/b/sub/", "/t/sub", 0, 0);
    c = list.AddItem("c.txt", TFileType::ftFile, "/b/sub/c.txt", "/t/sub/c.txt", 20, 0, 0, 200, 20,
                     false, false, false, true);
    deep =
        list.AddAndSelectItem("./sub/deep", TFileType::ftDir, "/b/sub/deep", "/t/sub/deep", 0, 0);
    d = list.AddItem("d.txt", TFileType::ftFile, "/b/sub/deep/d.txt", "/t/sub/deep/d.txt", 0, 0, 0,
                     1, 1, false, false, false, true);
    e = list.AddItem("e.bin", TFileType::ftFile, "/b/sub/deep/e.bin", "/t/sub/deep/e.bin", 0, 0, 0,
                     1, 1, false, false, false, true);
    empty = list.AddItem("./empty", TFileType::ftEmpty, "/b/empty", "/t/empty", 0, 0);
  }
};

int NodeNamed(const TConfirmTree& tree, const QString& name) {
  for (int n = 0; n < tree.NodeCount(); ++n)
    if (tree.Node(n).Name == name) return n;
  return -1;
}

TEST(ConfirmTree, FoldersBecomeNodesWithTheirCounts) {
  TScanList s;
  TConfirmTree tree(s.list, false);
  tree.Build();
  ASSERT_EQ(tree.TopNodes().size(), 1u);
  const int root = tree.TopNodes()[0];
  EXPECT_EQ(tree.Caption(root), "/b (2+3)");
  EXPECT_EQ(tree.Caption(NodeNamed(tree, "sub")), "sub (1+2)");
  EXPECT_EQ(tree.Caption(NodeNamed(tree, "deep")), "deep (2)");
  EXPECT_EQ(NodeNamed(tree, "empty"), -1);  // an empty folder counts only when asked
  EXPECT_EQ(tree.FolderEntries(root), (TIndexArray{s.a, s.b}));
  EXPECT_EQ(tree.FolderEntries(NodeNamed(tree, "deep")), (TIndexArray{s.d, s.e}));
  EXPECT_EQ(tree.NodeOfEntry(s.e), NodeNamed(tree, "deep"));

  TConfirmTree withEmpty(s.list, true);
  withEmpty.Build();
  EXPECT_EQ(withEmpty.Caption(NodeNamed(withEmpty, "empty")), "empty (0)");
  EXPECT_EQ(withEmpty.Caption(withEmpty.TopNodes()[0]), "/b (2+3)");
}

TEST(ConfirmTree, ListingsWithoutFolderPathsPlaceFoldersByTheirText) {
  // One archive: its folders are lines "./dir" without source, and a missing
  // intermediate folder still gets its node.
  TFileTransferList list;
  list.AddItem("set.zip", TFileType::ftRoot, "/b", "/t", 0, 0);
  list.AddItem("./", TFileType::ftZipName, "/b/set.zip", "/t", 0, 0);
  const int top = list.AddItem("top.txt", TFileType::ftFile, "top.txt", "/t/top.txt", 0, 0, 0, 1, 1,
                               false, false, false, true);
  list.AddAndSelectItem("./x/y", TFileType::ftDir, QString(), "/t/x/y", 0, 0);
  list.AddItem("in.txt", TFileType::ftFile, "x/y/in.txt", "/t/x/y/in.txt", 0, 0, 0, 1, 1, false,
               false, false, true);
  TConfirmTree tree(list, false);
  tree.Build();
  const int root = tree.TopNodes()[0];
  EXPECT_EQ(tree.FolderEntries(root), (TIndexArray{top}));
  const int x = NodeNamed(tree, "x");
  ASSERT_GE(x, 0);
  EXPECT_EQ(tree.Node(x).Entry, -1);
  EXPECT_TRUE(tree.FolderEntries(x).empty());
  EXPECT_EQ(tree.Caption(x), "x (0+1)");
  EXPECT_EQ(tree.Node(NodeNamed(tree, "y")).Parent, x);
}

// A list that a scan is still filling is taken folder by folder: until a folder is
// taken nothing of it is counted, found or ticked, and the whole list taken in steps
// gives the tree of the whole list.
TEST(ConfirmTree, AGrowingListIsTakenFolderByFolder) {
  TScanList s;
  TConfirmTree whole(s.list, false);
  whole.Build();
  TConfirmTree tree(s.list, false);
  tree.Begin();
  EXPECT_EQ(tree.Extend(s.sub), 0);  // the root and its files
  EXPECT_EQ(tree.NodeCount(), 1);
  EXPECT_EQ(tree.Files(), 2);
  EXPECT_EQ(tree.Caption(tree.TopNodes()[0]), "/b (2)");
  EXPECT_EQ(tree.FolderEntries(tree.TopNodes()[0]), (TIndexArray{s.a, s.b}));
  int from = 0;
  EXPECT_EQ(tree.FindFile("c.txt", from), -1);
  tree.SelectAll(false);
  EXPECT_TRUE(s.list.GetSelected(s.c));  // not taken yet: left as the scan listed it
  tree.SelectAll(true);

  EXPECT_EQ(tree.Extend(s.deep), 1);  // "sub" with its file
  EXPECT_EQ(tree.Caption(tree.TopNodes()[0]), "/b (2+1)");
  tree.Finish();
  ASSERT_EQ(tree.NodeCount(), whole.NodeCount());
  for (int n = 0; n < whole.NodeCount(); ++n) {
    EXPECT_EQ(tree.Caption(n), whole.Caption(n));
    EXPECT_EQ(tree.Node(n).Parent, whole.Node(n).Parent);
    EXPECT_EQ(tree.FolderEntries(n), whole.FolderEntries(n));
  }
  EXPECT_EQ(tree.NodeOfEntry(s.e), NodeNamed(tree, "deep"));
  EXPECT_EQ(tree.Files(), 5);
}

// A tick given while the scan runs stays; a folder that arrives below a folder whose
// box the user cleared arrives cleared, any other ticked, also below a folder whose
// files were all unticked one by one.
TEST(ConfirmTree, TicksGivenDuringTheScanStay) {
  TScanList s;
  TConfirmTree tree(s.list, false);
  tree.Begin();
  tree.Extend(s.deep);
  const int root = tree.TopNodes()[0];
  const int sub = NodeNamed(tree, "sub");
  tree.ToggleEntry(root, s.a);
  EXPECT_TRUE(tree.ToggleNode(sub));
  tree.Finish();
  const int deep = NodeNamed(tree, "deep");
  EXPECT_EQ(tree.Node(deep).Parent, sub);
  EXPECT_EQ(tree.Node(deep).State, TTickState::tsNone);
  for (const int i : {s.a, s.c, s.d, s.e, s.sub, s.deep}) EXPECT_FALSE(s.list.GetSelected(i)) << i;
  EXPECT_TRUE(s.list.GetSelected(s.b));
  EXPECT_EQ(tree.SelectedFiles(), 1);

  TScanList t;
  TConfirmTree ticked(t.list, false);
  ticked.Begin();
  ticked.Extend(t.sub);
  const int top = ticked.TopNodes()[0];
  ticked.ToggleEntry(top, t.a);
  ticked.ToggleEntry(top, t.b);
  EXPECT_EQ(ticked.Node(top).State, TTickState::tsNone);
  ticked.Finish();
  EXPECT_EQ(ticked.Node(NodeNamed(ticked, "sub")).State, TTickState::tsAll);
  EXPECT_EQ(ticked.Node(top).State, TTickState::tsSome);
  EXPECT_TRUE(t.list.GetSelected(t.rootDir));
  EXPECT_EQ(ticked.SelectedFiles(), 3);
}

// A version found later may replace a line taken already (a reserve outside the age
// selection becomes a file): the final counts include it.
TEST(ConfirmTree, TheEndOfTheScanCountsReplacedLines) {
  TFileTransferList list;
  list.AddItem("/b", TFileType::ftRoot, "/b/", "/t/", 0, 0);
  list.AddAndSelectItem("./", TFileType::ftDir, "/b/", "/t/", 0, 0);
  const int reserve = list.AddItem("a.txt", TFileType::ftNone, "/b/a.txt", "/t/a.txt", 5, 0, 0, 1,
                                   1, false, false, false, true);
  TConfirmTree tree(list, false);
  tree.Begin();
  tree.Extend(list.Count());
  EXPECT_EQ(tree.Files(), 0);
  list.ReplaceEntry(reserve, TFileTransferInfo(TFileType::ftFile, "/b/a.txt.gz", "/t/a.txt", 9, 0,
                                               0, 1, 1, true, false, false, true));
  tree.Finish();
  EXPECT_EQ(tree.Files(), 1);
  EXPECT_EQ(tree.Caption(tree.TopNodes()[0]), "/b (1)");
}

TEST(ConfirmTree, TicksOfRowsAndFoldersPropagate) {
  TScanList s;
  TConfirmTree tree(s.list, false);
  tree.Build();
  const int root = tree.TopNodes()[0];
  const int sub = NodeNamed(tree, "sub");
  const int deep = NodeNamed(tree, "deep");

  tree.ToggleEntry(deep, s.d);
  EXPECT_FALSE(s.list.GetSelected(s.d));
  EXPECT_EQ(tree.Node(deep).State, TTickState::tsSome);
  EXPECT_EQ(tree.Node(sub).State, TTickState::tsSome);
  EXPECT_EQ(tree.Node(root).State, TTickState::tsSome);

  // A folder without ticked files and without subfolders is unticked, and its line
  // with it; the folder above keeps its own files, so it stays partly ticked.
  tree.ToggleEntry(deep, s.e);
  EXPECT_EQ(tree.Node(deep).State, TTickState::tsNone);
  EXPECT_FALSE(s.list.GetSelected(s.deep));
  EXPECT_EQ(tree.Node(sub).State, TTickState::tsSome);
  EXPECT_TRUE(s.list.GetSelected(s.sub));

  // Clearing sub's own file too leaves it with no ticked file below: unticked.
  tree.ToggleEntry(sub, s.c);
  EXPECT_EQ(tree.Node(sub).State, TTickState::tsSome);  // a folder with subfolders keeps "some"
  EXPECT_EQ(tree.Node(root).State, TTickState::tsSome);

  // Ticking a partly ticked branch ticks all of it; again, clears all of it.
  EXPECT_TRUE(tree.ToggleNode(sub));
  for (const int i : {s.c, s.d, s.e, s.sub, s.deep}) EXPECT_TRUE(s.list.GetSelected(i)) << i;
  EXPECT_EQ(tree.Node(root).State, TTickState::tsAll);
  EXPECT_TRUE(tree.ToggleNode(sub));
  for (const int i : {s.c, s.d, s.e, s.sub, s.deep}) EXPECT_FALSE(s.list.GetSelected(i)) << i;
  EXPECT_EQ(tree.Node(deep).State, TTickState::tsNone);
  EXPECT_EQ(tree.Node(root).State, TTickState::tsSome);
  EXPECT_EQ(tree.SelectedFiles(), 2);
  EXPECT_EQ(tree.SelectedSize(false), 400);
  EXPECT_EQ(tree.SelectedSize(true), 40);

  tree.SelectAll(true);
  EXPECT_EQ(tree.SelectedFiles(), 5);
  EXPECT_EQ(tree.Node(deep).State, TTickState::tsAll);
  tree.SelectAll(false);
  EXPECT_EQ(tree.SelectedFiles(), 0);
  EXPECT_FALSE(s.list.GetSelected(s.rootDir));
}

TEST(ConfirmTree, EmptyFoldersKeepAFolderWithoutFilesPartlyTicked) {
  TScanList s;
  TConfirmTree tree(s.list, true);
  tree.Build();
  const int deep = NodeNamed(tree, "deep");
  tree.ToggleEntry(deep, s.d);
  tree.ToggleEntry(deep, s.e);
  EXPECT_EQ(tree.Node(deep).State, TTickState::tsSome);
  EXPECT_TRUE(s.list.GetSelected(s.deep));
}

// A list of folders, each holding one subfolder with one file.
TFileTransferList& ManyFolders(TFileTransferList& list, int folders) {
  list.AddItem("/b", TFileType::ftRoot, "/b/", "/t/", 0, 0);
  for (int i = 0; i < folders / 2; ++i) {
    const QString dir = "/b/f" + QString::number(i);
    list.AddAndSelectItem("./f" + QString::number(i), TFileType::ftDir, dir, dir, 0, 0);
    list.AddAndSelectItem("./f" + QString::number(i) + "/g", TFileType::ftDir, dir + "/g",
                          dir + "/g", 0, 0);
    list.AddItem("x", TFileType::ftFile, dir + "/g/x", dir + "/g/x", 0, 0, 0, 1, 1, false, false,
                 false, true);
  }
  return list;
}

TEST(ConfirmTree, BeyondFiveThousandFoldersOnlyTheLowestBranchTicks) {
  for (const int folders : {kMaxCountedFolders, kMaxCountedFolders + 2}) {
    TFileTransferList list;
    TConfirmTree tree(ManyFolders(list, folders), false);
    tree.Build();
    const bool counted = folders <= kMaxCountedFolders;
    const int f0 = NodeNamed(tree, "f0");
    EXPECT_EQ(tree.Caption(f0), counted ? "f0 (0+1)" : "f0") << folders;
    // A folder with a subfolder ticks as a whole only while counts are shown; its own
    // line follows the click either way.
    EXPECT_EQ(tree.ToggleNode(f0), counted) << folders;
    EXPECT_FALSE(list.GetSelected(tree.Node(f0).Entry));
    EXPECT_EQ(list.GetSelected(tree.Node(f0).Entry + 2), !counted) << folders;
    // The lowest folder ticks either way.
    EXPECT_TRUE(tree.ToggleNode(tree.Node(f0).Children[0]));
  }
}

TEST(ConfirmTree, SearchFindsNamesFilesAndFolders) {
  const struct {
    QString text, mask;
  } masks[] = {{"doc", "*doc*"}, {"*.txt", "*.txt"}, {"c?txt", "c?txt"}, {"", "**"}};
  for (const auto& m : masks) EXPECT_EQ(SearchMask(m.text), m.mask) << m.text.toStdString();

  TScanList s;
  TConfirmTree tree(s.list, false);
  tree.Build();
  int from = 0;
  EXPECT_EQ(tree.FindFile("b.DOC", from), s.b);  // any case
  EXPECT_EQ(from, s.b + 1);
  from = 0;
  EXPECT_EQ(tree.FindFile("*.txt", from), s.a);
  EXPECT_EQ(tree.FindFile("*.txt", from), s.c);  // "Find next" goes on
  EXPECT_EQ(tree.FindFile("*.txt", from), s.d);
  EXPECT_EQ(tree.FindFile("*.txt", from), -1);
  EXPECT_EQ(tree.FindFile("*.txt", from), s.a);  // past the end it starts again
  from = 0;
  EXPECT_EQ(tree.FindFile("nothing", from), -1);

  from = 0;
  EXPECT_EQ(tree.FindFolder("deep", from), NodeNamed(tree, "deep"));
  from = 0;
  EXPECT_EQ(tree.FindFolder("(1+2)", from), NodeNamed(tree, "sub"));  // captions with their counts
}

TEST(ConfirmTree, RowsSortByEachColumnBothWays) {
  TScanList s;
  const struct {
    TConfirmColumn column;
    bool reverse;
    TIndexArray order;
  } cases[] = {
      {TConfirmColumn::ccName, false, {s.a, s.b, s.c}},
      {TConfirmColumn::ccName, true, {s.c, s.b, s.a}},
      {TConfirmColumn::ccDate, false, {s.b, s.c, s.a}},
      {TConfirmColumn::ccSize, true, {s.b, s.c, s.a}},
  };
  for (const auto& c : cases) {
    TIndexArray rows{s.c, s.a, s.b};
    SortRows(rows, s.list, c.column, c.reverse);
    EXPECT_EQ(rows, c.order) << int(c.column) << c.reverse;
  }
}

TEST(ConfirmTree, IconsAndCountTexts) {
  const auto entry = [](TFileType type, bool comp, bool enc, bool sel) {
    return TFileTransferInfo(type, "s", "d", 0, 0, 0, 1, 1, comp, false, enc, sel);
  };
  const struct {
    TFileTransferInfo e;
    bool error;
    int icon;
  } icons[] = {
      {entry(TFileType::ftFile, false, false, false), false, 0},
      {entry(TFileType::ftFile, true, false, true), false, 5},
      {entry(TFileType::ftFile, false, true, false), false, 6},
      {entry(TFileType::ftFile, true, true, true), false, 9},
      {entry(TFileType::ftLink, false, false, false), false, 2},
      {entry(TFileType::ftDir, false, false, true), false, 11},
      {entry(TFileType::ftError, false, false, false), true, 12},
  };
  for (const auto& c : icons) EXPECT_EQ(EntryIcon(c.e, c.error), c.icon);

  EXPECT_EQ(SelectedCountText(0, false), "");
  EXPECT_EQ(SelectedCountText(1, false), "1 file selected");
  EXPECT_EQ(SelectedCountText(12, false), "12 files selected");
  EXPECT_EQ(SelectedCountText(1, true), "1 directory selected");
  EXPECT_EQ(SelectedCountText(3, true), "3 directories selected");

  TScanList s;
  EXPECT_EQ(FolderRows(s.list, false), (TIndexArray{s.rootDir, s.sub, s.deep}));
  EXPECT_EQ(FolderRows(s.list, true).size(), 4u);
  EXPECT_EQ(SelectedFolders(s.list, false), 3);
}

}  // namespace
