/*
 * Checks that stored paths come back unchanged and that look-ups by path or hash give the first
 * matching entry. The store tests compare references with the original strings, the index test
 * drives the hash table alone through a hash and an equality callback, and the list test repeats
 * such look-ups on 20000 entries.
 */
#include "tools/path_store.h"

#include <gtest/gtest.h>

#include "platform/testing/qt_printers.h"
#include "tools/file_transfer_list.h"
#include "tools/path_index.h"

namespace {

TEST(PathStore, PathsComeBackExactlyAndHashAsGivenWhole) {
  const QString paths[] = {"",
                           "a",
                           "/",
                           "/a",
                           "a/",
                           "//x",
                           "/s/d0001/file.txt",
                           "/s/a",
                           "/s/b",
                           "/t/a/b",
                           "a\\b",
                           "/s/\xC3\xA4\xF0\x9F\x98\x80"};
  TPathStore store;
  std::vector<TPathRef> refs;
  // Every path is added before the first is checked, so that a later addition spoiling an earlier
  // text would show.
  for (const QString& p : paths) refs.push_back(store.AddPath(p));
  for (size_t i = 0; i < refs.size(); ++i) {
    const QString& p = paths[i];
    EXPECT_EQ(store.Path(refs[i]), p) << p.toStdString();
    EXPECT_EQ(store.Hash(refs[i]), TPathStore::Hash(p)) << p.toStdString();
    for (size_t j = 0; j < refs.size(); ++j)
      EXPECT_EQ(store.Equals(refs[i], paths[j]), i == j)
          << p.toStdString() << " against " << paths[j].toStdString();
  }
  // A path of the right length whose "/" sits elsewhere is another path.
  EXPECT_FALSE(store.Equals(store.AddPath(u"/ab/c"), u"/a/bc"));
}

TEST(PathStore, ReusesAnEqualTextOnly) {
  TPathStore store;
  const TTextRef name = store.AddText(u"file.txt");
  const TPathRef same = store.AddPath(u"/d/file.txt", name);
  EXPECT_EQ(same.Leaf.Offset, name.Offset);
  // "file.txt" is only the start of "file.txt.gz", so comparing no further than the offered text's
  // length would wrongly reuse it.
  const TPathRef other = store.AddPath(u"/d/file.txt.gz", name);
  EXPECT_NE(other.Leaf.Offset, name.Offset);
  EXPECT_EQ(store.Path(other), "/d/file.txt.gz");
  EXPECT_EQ(store.Text(name), u"file.txt");
}

TEST(PathIndex, KeepsTheLowestIndexThroughGrowth) {
  // Many keys, each added twice out of order, so that the table grows several times
  // and both the kept and the dropped index are seen.
  const int keys = 5000;
  TPathIndex index;
  const auto hashOf = [](int key) { return std::uint64_t(key) * 0x9E3779B97F4A7C15ULL; };
  const auto keyOf = [](int entry) { return entry % keys; };
  // The entries run from 9999 down to 0: key 4999 comes first as entry 9999 and later as 4999, so
  // the lower index has to replace the higher one.
  for (int entry = 2 * keys - 1; entry >= 0; --entry)
    index.Insert(entry, hashOf(keyOf(entry)),
                 [&](int other) { return keyOf(other) == keyOf(entry); });
  for (int key = 0; key < keys; ++key)
    EXPECT_EQ(index.Find(hashOf(key), [&](int other) { return keyOf(other) == key; }), key);
  EXPECT_EQ(index.Find(hashOf(keys), [&](int other) { return keyOf(other) == keys; }), -1);
}

TEST(FileTransferList, LargeListsKeepEveryPathAndFindTheFirst) {
  // Files of many folders, the destinations of the second half repeating those of the
  // first: every look-up gives the first, and the texts and paths stay apart.
  TFileTransferList list;
  const int files = 20000;
  // Entry 10150 gives the same destination as entry 150, "/restore/d1/f150", while their sources
  // differ.
  const auto dest = [](int i) {
    return QStringLiteral("/restore/d%1/f%2").arg((i % (files / 2)) / 100).arg(i % (files / 2));
  };
  for (int i = 0; i < files; ++i) {
    const QString source =
        QStringLiteral("/backup/v%1/d%2/f%3.gz").arg(i / (files / 2)).arg(i / 100).arg(i);
    list.AddItem(QStringLiteral("f%1").arg(i), TFileType::ftFile, source, dest(i), i, 0, 0, i, i,
                 true, false, false, true);
  }
  for (int i = 0; i < files; i += 97) {
    EXPECT_EQ(list.IndexOfDestFile(dest(i)), i % (files / 2)) << i;
    const TFileTransferInfo e = list.GetFileTransferInfo(i);
    EXPECT_EQ(list.IndexOfSourceFile(e.FSource, -1), i);
    // The name follows the destination and the text is what was passed in: "f150" against "f10150"
    // for entry 10150.
    EXPECT_EQ(e.FName, QStringLiteral("f%1").arg(i % (files / 2)));
    EXPECT_EQ(list.Text(i), QStringLiteral("f%1").arg(i));
    EXPECT_EQ(e.USize, i);
  }
  // This is the beginning of many stored paths but no whole one, so it must not match.
  EXPECT_EQ(list.IndexOfDestFile("/restore/d0/f"), -1);
  list.Clear();
  EXPECT_EQ(list.IndexOfDestFile(dest(0)), -1);
  EXPECT_EQ(list.Count(), 0);
}

}  // namespace
