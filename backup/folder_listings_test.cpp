/*
 * Checks on real temporary folders that the step-wise and the begun-ahead listings give the same
 * files as a plain read of the folder. PlainListing and ReadFolderFiles supply the expected
 * answers for TSourceFiles and TDestListing. The last test depends on order: listings are begun,
 * some are dropped, and the folders are changed only then, so that the names found tell an old
 * listing from a fresh one.
 */
#include "backup/folder_listings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include "platform/file_attributes.h"
#include "platform/testing/qt_printers.h"
#include "platform/win_error.h"

namespace {

// ASSERT_TRUE leaves this helper only, so the calling test goes on after a failed open. The data
// is on disk on return, because the QFile closes as it goes out of scope.
void MakeFile(const QString& path, const QByteArray& data) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(data);
}

// The files of a plain listing, in its order.
QStringList PlainListing(const QString& folder) {
  QStringList names;
  TSearchRec rec;
  for (std::uint32_t r = FindFirst(folder + QStringLiteral("/*"), kFaFiles, rec); r == 0;
       r = FindNext(rec))
    if (!(rec.Attr & kFileAttributeDirectory) && rec.Name != QStringLiteral("Korvane.lock"))
      names << rec.Name;
  FindClose(rec);
  return names;
}

}  // namespace

TEST(SourceFilesTest, ReadsAheadInStepsAndGivesEveryFileOnceInListingOrder) {
  QTemporaryDir dir;
  // File i holds i bytes, so the digit in a name is its expected size: f0.bin is empty, f7.bin has
  // 7 bytes.
  for (int i = 0; i < 8; ++i)
    MakeFile(dir.filePath(QStringLiteral("f%1.bin").arg(i)), QByteArray(i, 'x'));
  // The subfolder and the lock file must not be handed out: ten entries in the folder, eight
  // expected names.
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
  MakeFile(dir.filePath(QStringLiteral("Korvane.lock")), "lock");

  // Steps smaller than the folder, of its size and larger than it.
  for (const std::size_t ahead :
       {std::size_t{1}, std::size_t{3}, std::size_t{8}, std::size_t{100}}) {
    TSourceFiles files(dir.path(), ahead);
    files.ReadAhead();
    QStringList names;
    TSearchRec rec;
    while (files.Next(rec)) {
      EXPECT_EQ(rec.Size, rec.Name.mid(1, 1).toInt()) << rec.Name.toStdString();
      EXPECT_FALSE(rec.State) << "a handed-out file keeps no listing open";
      names << rec.Name;
    }
    // Neither list is sorted, so this compares the order as well as the names.
    EXPECT_EQ(names, PlainListing(dir.path())) << ahead;
    EXPECT_EQ(names.size(), 8);
    EXPECT_EQ(files.EndCode(), kErrorNoMoreFiles);
    EXPECT_FALSE(files.Next(rec));
  }
}

TEST(SourceFilesTest, EndCodesOfEmptyAndMissingFoldersAndOfAnEarlyClose) {
  QTemporaryDir dir;
  TSearchRec rec;
  {
    TSourceFiles files(dir.path());
    EXPECT_FALSE(files.Next(rec));
    // An empty folder ends with a different code than one whose files have all been handed out.
    EXPECT_EQ(files.EndCode(), kErrorFileNotFound);
  }
  {
    TSourceFiles files(dir.filePath(QStringLiteral("missing")));
    EXPECT_FALSE(files.Next(rec));
    EXPECT_EQ(files.EndCode(), kErrorPathNotFound);
  }
  MakeFile(dir.filePath(QStringLiteral("a")), "1");
  MakeFile(dir.filePath(QStringLiteral("b")), "2");
  // With a step of one, file b is still to come when Close is called; Next must then give nothing
  // more.
  TSourceFiles files(dir.path(), 1);
  ASSERT_TRUE(files.Next(rec));
  files.Close();
  EXPECT_FALSE(files.Next(rec));
}

TEST(DestListingTest, GivesWhatReadFolderFilesGives) {
  QTemporaryDir dir;
  MakeFile(dir.filePath(QStringLiteral("copy.bin")), "abc");
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
  QHash<QString, TFileInfo> expected;
  ASSERT_TRUE(ReadFolderFiles(dir.path(), expected));

  QHash<QString, TFileInfo> files;
  TDestListing listing(dir.path());
  EXPECT_TRUE(listing.Take(files));
  ASSERT_EQ(files.keys(), expected.keys());
  EXPECT_EQ(files.value(QStringLiteral("copy.bin")).Size, 3);
  EXPECT_EQ(files.value(QStringLiteral("copy.bin")).FileTime,
            expected.value(QStringLiteral("copy.bin")).FileTime);

  // A folder that is not there yet holds nothing, and that is a full answer.
  TDestListing missing(dir.filePath(QStringLiteral("new")));
  // The hash still holds copy.bin from above, so the empty result also shows that Take replaces
  // old content.
  EXPECT_TRUE(missing.Take(files));
  EXPECT_TRUE(files.isEmpty());
}

TEST(ListingsAheadTest, ListingsBegunAheadServeOnlyTheirFolderAndOnlyUntilDropped) {
  QTemporaryDir dir;
  const QString a = dir.filePath(QStringLiteral("a"));
  const QString b = dir.filePath(QStringLiteral("b"));
  ASSERT_TRUE(QDir().mkpath(a) && QDir().mkpath(b));
  for (const QString& folder : {a, b}) {
    MakeFile(folder + QStringLiteral("/old.bin"), "1");
    TDestListing::BeginAhead(folder);
    TSourceFiles::BeginAhead(folder);
  }
  TDestListing::DropAhead(a);
  TSourceFiles::DropAhead(a);
  // Time for the listings to be read, so that one still held would miss what follows.
  QThread::msleep(50);
  // Added after the listings were begun: a listing held since then knows old.bin only, a fresh one
  // knows both files.
  MakeFile(a + QStringLiteral("/new.bin"), "2");
  MakeFile(b + QStringLiteral("/new.bin"), "2");

  // What each kind lists of a folder entered now: listed ahead or read at once.
  const auto listed = [](const QString& folder) {
    QHash<QString, TFileInfo> destFiles;
    TDestListing dest(folder);
    EXPECT_TRUE(dest.Take(destFiles));
    QStringList sourceFiles;
    TSourceFiles source(folder);
    TSearchRec rec;
    while (source.Next(rec)) sourceFiles << rec.Name;
    // QHash keeps no order of its keys, so both lists are sorted before they are compared.
    sourceFiles.sort();
    QStringList destNames = destFiles.keys();
    destNames.sort();
    EXPECT_EQ(destNames, sourceFiles) << folder.toStdString();
    return sourceFiles;
  };
  const QStringList both{QStringLiteral("new.bin"), QStringLiteral("old.bin")};
  EXPECT_EQ(listed(a), both) << "a dropped listing was taken";
  // The ones begun for b are taken once; after that b is read when it is entered.
  EXPECT_EQ(listed(b), QStringList{QStringLiteral("old.bin")});
  EXPECT_EQ(listed(b), both) << "a listing begun ahead was taken twice";
}
