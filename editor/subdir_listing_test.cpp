/*
 * Builds a real folder tree with links in a scratch folder and checks what the listing makes of
 * it. The last part feeds a listing to the subfolder tree's filter to see a looping link dropped.
 */
#include "editor/subdir_listing.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>

#include "platform/file_name_codec.h"
#include "platform/testing/scratch_dir.h"

TEST(SubDirListingTest, ListsFoldersAndLinksByTheirBytes) {
  TScratchDir dir;
  const QByteArray root = dir.bytes() + "/r";
  const QByteArray odd = "caf\xe9";  // Latin-1, not UTF-8
  // mkdir makes one level at a time, so each parent stands before its children.
  for (const QByteArray& d : {root, root + "/a", root + "/a/deep", root + "/" + odd})
    ASSERT_EQ(mkdir(d.constData(), 0700), 0);
  ASSERT_TRUE(QFile(dir.Path("r/file.txt")).open(QIODevice::WriteOnly));
  ASSERT_EQ(symlink(root.constData(), (root + "/a/loop").constData()), 0);
  // This target is relative to the folder that holds the link, yet the listing must return the
  // full path, as checked below.
  ASSERT_EQ(symlink("a/deep", (root + "/down").constData()), 0);
  ASSERT_EQ(symlink("/nowhere/at/all", (root + "/gone").constData()), 0);

  const std::vector<TListedFolder> listed = ListSubfolders(DecodeFileName(root));
  std::map<QByteArray, TListedFolder> byName;
  // Keying by the encoded bytes makes the checks independent of the listing's order and proves
  // that the odd name survives the round trip.
  for (const TListedFolder& f : listed) byName[EncodeFileName(f.Name)] = f;
  // Files and links that lead nowhere are no folders.
  ASSERT_EQ(byName.size(), 3u);
  EXPECT_FALSE(byName.at("a").IsLink);
  EXPECT_FALSE(byName.at(odd).IsLink);
  EXPECT_TRUE(byName.at("down").IsLink);
  EXPECT_EQ(byName.at("down").Target, DecodeFileName(root + "/a/deep"));

  // Expanding a shows its link back to r nowhere when links are followed.
  const auto below = ListSubfolders(DecodeFileName(root + "/a"));
  ASSERT_EQ(below.size(), 2u);
  // Of "deep" and "loop" only "deep" is left, because "loop" leads to r, the parent of a.
  EXPECT_EQ(TSubDirTree::ShownFolders(below, DecodeFileName(root + "/a"), true).size(), 1u);
  EXPECT_TRUE(ListSubfolders(DecodeFileName(root + "/missing")).empty());
}
