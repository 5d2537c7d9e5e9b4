/*
 * Tests the mask list of single files and, in the second test, the folder listing that offers the
 * names. The listing test works on a real scratch folder, because links and names that are not
 * UTF-8 need a file system.
 */
#include "editor/file_selection.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "editor/folder_listing.h"
#include "platform/file_name_codec.h"
#include "platform/testing/scratch_dir.h"

namespace {

TEST(FileSelection, AddingKeepsOneMaskPerNameAndRefusesWhatNoMaskCanName) {
  struct Case {
    QStringList selected, picked, after, refused;
  } cases[] = {
      {{}, {"b.txt", "a.txt"}, {"b.txt", "a.txt"}, {}},
      {{"A.TXT"}, {"a.txt", "c d.txt"}, {"A.TXT", "c d.txt"}, {}},  // case ignored
      // Wildcards and a leading "+" are bracketed, so the mask names only this file.
      {{"x"}, {"+p", "q*", "r?[1]"}, {"x", "[+]p", "q[*]", "r[?][[]1]"}, {}},
      {{}, {"a|b", "!c", "d"}, {"d"}, {"a|b", "!c"}},
  };
  for (const Case& c : cases) {
    // AddSelectedFiles appends to refused without clearing it, so each case needs its own list.
    QStringList refused;
    EXPECT_EQ(AddSelectedFiles(c.selected, c.picked, refused), c.after)
        << c.picked.join(',').toStdString();
    EXPECT_EQ(refused, c.refused);
  }
  EXPECT_EQ(SelectedFilesOf(QString()), QStringList());
  EXPECT_EQ(SelectedFilesOf("a b|c"), (QStringList{"a b", "c"}));
  EXPECT_EQ(FilterTextOf({"a b", "c"}), "a b|c");
  EXPECT_EQ(FilterTextOf({}), "");
}

TEST(FolderListing, ListsFoldersFirstAndKeepsNamesThatAreNotUtf8) {
  TScratchDir dir;
  ASSERT_TRUE(dir.Write("f/b.txt", "bb"));
  ASSERT_TRUE(dir.Write("f/.A", "a"));
  ASSERT_TRUE(dir.Write("f/z/inner", "i"));
  ASSERT_TRUE(dir.Write("f/caf\xc3\xa9", ""));
  // A lone byte E9 is not valid UTF-8; the decoded name must still lead back to exactly these
  // bytes.
  const QByteArray odd = dir.bytes() + "/f/od\xe9";  // Latin-1
  ASSERT_EQ(mkdir(odd.constData(), 0700), 0);
  // The link points to the folder z beside it and is therefore expected among the folders.
  ASSERT_EQ(symlink("z", (dir.bytes() + "/f/link").constData()), 0);
  const std::atomic<bool> go{false};
  QStringList names;
  for (const TListedEntry& e : ListFolder(dir.Path("f"), true, go))
    names << (e.IsFolder ? "/" : "") + e.Name;
  EXPECT_EQ(names, (QStringList{"/link", "/" + DecodeFileName("od\xe9"), "/z", ".A", "b.txt",
                                QString::fromUtf8("caf\xc3\xa9")}));
  // The odd name finds its folder again.
  EXPECT_EQ(EncodeFileName(dir.Path("f/") + DecodeFileName("od\xe9")), odd);

  // Without folders three files remain, and index 1 is b.txt with its two bytes.
  const std::vector<TListedEntry> files = ListFolder(dir.Path("f"), false, go);
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files[1].Size, 2);
  EXPECT_TRUE(ListFolder(dir.Path("missing"), true, go).empty());
  // A reading given up stops after the entry at hand.
  const std::atomic<bool> stop{true};
  // The flag is first looked at after one entry has been handled, so one may still be listed.
  EXPECT_LE(ListFolder(dir.Path("f"), true, stop).size(), 1u);
}

}  // namespace
