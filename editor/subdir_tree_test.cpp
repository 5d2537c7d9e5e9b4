#include "editor/subdir_tree.h"

#include <gtest/gtest.h>

namespace {

// /r with the folders a (a1, a2) and c; "a" listed below, "c" not.
struct TreeFixture {
  TSubDirList tags;
  TSubDirTree tree;
  int a = -1, a1 = -1, a2 = -1, c = -1;

  TreeFixture(bool taggedOnly, std::initializer_list<const char*> tagged) {
    for (const char* t : tagged) tags.Add(QString::fromLatin1(t));
    tree.Build("/r", &tags, TSubDirMode::sdmNormal, taggedOnly);
    tree.SetChildren(0, {{"c"}, {"a"}}, false);
    a = Find("a");
    c = Find("c");
    tree.SetChildren(a, {{"a2"}, {"a1"}}, false);
    a1 = Find("a1");
    a2 = Find("a2");
  }
  int Find(const QString& text) const {
    for (int i = 0; i < tree.Count(); ++i)
      if (tree.Node(i).Text == text) return i;
    return -1;
  }
  int Node(const std::string& name) const {
    return name == "r" ? 0 : Find(QString::fromStdString(name));
  }
  // The icons of r, a, a1, a2, c.
  QString Icons() const {
    QString s;
    for (int n : {0, a, a1, a2, c}) s += QString::number(tree.Node(n).Icon);
    return s;
  }
};

}  // namespace

TEST(SubDirTreeTest, ListingShowsFoldersAndLinksThatDoNotLoop) {
  const std::vector<TListedFolder> listing = {
      {"plain"},
      {"self", true, "/r/a"},    // the folder being expanded
      {"up", true, "/r"},        // a parent
      {"down", true, "/r/a/x"},  // into a subfolder: no loop
      {"away", true, "/other"},
      {"dangling", true, ""},
      {".."}};
  const auto names = [](const std::vector<TListedFolder>& shown) {
    QStringList n;
    for (const auto& f : shown) n << f.Name;
    return n.join(u',');
  };
  EXPECT_EQ(names(TSubDirTree::ShownFolders(listing, "/r/a", true)), "plain,down,away");
  EXPECT_EQ(names(TSubDirTree::ShownFolders(listing, "/r/a", false)), "plain");
}

TEST(SubDirTreeTest, ChildrenAreSortedAndTakeTheIconsOfTheTags) {
  struct {
    bool taggedOnly;
    std::initializer_list<const char*> tags;
    const char* icons;  // r, a, a1, a2, c
  } cases[] = {
      {false, {}, "00000"},         {false, {"/r/c"}, "20001"}, {false, {"/r/a/a2"}, "22010"},
      {false, {"/r/a"}, "21110"},  // below a tagged folder every node is tagged
      {true, {"/r/a/a1"}, "44300"}, {true, {"/r/ab"}, "40000"},  // a name that only begins like "a"
                                                                 // is not below it
  };
  for (const auto& c : cases) {
    TreeFixture f(c.taggedOnly, c.tags);
    EXPECT_EQ(f.Icons(), c.icons) << c.icons;
  }
  TreeFixture f(false, {});
  EXPECT_EQ(f.tree.Node(0).Children, (std::vector<int>{f.a, f.c}));
  EXPECT_EQ(f.tree.NodePath(f.a1), "/r/a/a1");
  EXPECT_EQ(f.tree.NodePath(-1), "");
}

TEST(SubDirTreeTest, ToggleTagsAndUntagsAlongTheTree) {
  struct {
    bool taggedOnly;
    std::initializer_list<const char*> tags;
    std::vector<std::string> clicks;
    const char* icons;
    const char* tagsAfter;
  } cases[] = {
      // The root of an untagged tree tags every first-level folder.
      {false, {}, {"r"}, "21111", "/r/a,/r/c"},
      {true, {}, {"r"}, "43333", "/r/a,/r/c"},
      // The root of a partly tagged tree clears every tag.
      {false, {"/r/a/a1", "/r/c"}, {"r"}, "00000", ""},
      {false, {}, {"c"}, "20001", "/r/c"},
      {false, {}, {"a1"}, "22100", "/r/a/a1"},
      {false, {}, {"a1", "a1"}, "00000", ""},
      // Untagging a child of a tagged folder keeps its siblings tagged.
      {false, {"/r/a"}, {"a1"}, "22010", "/r/a/a2"},
      {true, {"/r/a"}, {"a2"}, "44300", "/r/a/a1"},
      // A partly tagged folder is cleared with everything below it.
      {false, {"/r/a/a1", "/r/a/a2/deep"}, {"a"}, "00000", ""},
      // Tagging a folder takes in its own tagged children.
      {false, {"/r/a/a1"}, {"a2", "c"}, "22111", "/r/a/a1,/r/a/a2,/r/c"},
  };
  for (const auto& c : cases) {
    TreeFixture f(c.taggedOnly, c.tags);
    for (const std::string& click : c.clicks) EXPECT_TRUE(f.tree.ToggleNode(f.Node(click)));
    EXPECT_EQ(f.Icons(), c.icons) << c.tagsAfter;
    EXPECT_EQ(f.tags.Paths().join(u','), c.tagsAfter) << c.icons;
  }
}

TEST(SubDirTreeTest, ToggleLeavesLockedAndUnlistedNodesAlone) {
  TSubDirList tags;
  TSubDirTree tree;
  tree.Build("/r", &tags, TSubDirMode::sdmFiles, false);
  EXPECT_FALSE(tree.NeedsListing(0));
  EXPECT_FALSE(tree.ToggleNode(0));
  tree.Build("/r", &tags, TSubDirMode::sdmNormal, false);
  EXPECT_TRUE(tree.NeedsListing(0));
  EXPECT_FALSE(tree.ToggleNode(0));  // its first level is still being read
  EXPECT_TRUE(tags.isEmpty());
  tree.Build("", &tags, TSubDirMode::sdmNormal, false);
  EXPECT_EQ(tree.Root(), -1);
}

TEST(SubDirTreeTest, StateWordsOfTheIcons) {
  EXPECT_EQ(TSubDirTree::StateText(niUntagged), "");
  EXPECT_EQ(TSubDirTree::StateText(niExcluded), "excluded");
  EXPECT_EQ(TSubDirTree::StateText(niPartIncluded), "partially included");
}
