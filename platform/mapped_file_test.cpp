/*
 * Runs TMappedFile against real files in a scratch folder. One file is written, mapped, appended
 * to and then cut through the same QFile, so the mapping is seen to keep its length while Readable
 * follows the cut; empty and missing files are told apart by the returned pointer.
 */
#include "platform/mapped_file.h"

#include <gtest/gtest.h>

#include <QFile>

#include "platform/testing/scratch_dir.h"

namespace {

TEST(MappedFile, KeepsItsOpenedLengthAndTellsWhatIsLeftOfACutFile) {
  TScratchDir dir;
  const QString path = dir.path() + QStringLiteral("/a.log");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  const QByteArray page(8192, 'k');
  file.write(page);
  file.flush();
  // Starts as nonzero so that the 0 checked below must come from Open.
  std::uint32_t error = 1;
  std::unique_ptr<TMappedFile> mapped = TMappedFile::Open(path, error);
  ASSERT_TRUE(mapped);
  EXPECT_EQ(error, 0u);
  ASSERT_EQ(mapped->Length(), 8192);
  EXPECT_EQ(QByteArray(mapped->Data(), 8192), page);

  file.write("appended");  // a run goes on writing: the mapping keeps its length
  file.flush();
  EXPECT_EQ(mapped->Readable(), 8192);
  mapped->Release(0, 8192);  // pages let go are read again from the file
  EXPECT_EQ(QByteArray(mapped->Data(), 8192), page);

  ASSERT_TRUE(file.resize(100));
  EXPECT_EQ(mapped->Readable(), 100);
  // Reading stops at the new end: touching a mapped page wholly beyond it would raise SIGBUS and
  // end the test program.
  EXPECT_EQ(QByteArray(mapped->Data(), 100), page.left(100));
}

TEST(MappedFile, EmptyAndMissingFiles) {
  TScratchDir dir;
  const QString empty = dir.path() + QStringLiteral("/empty.log");
  QFile file(empty);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  std::uint32_t error = 1;
  std::unique_ptr<TMappedFile> mapped = TMappedFile::Open(empty, error);
  ASSERT_TRUE(mapped);
  EXPECT_EQ(mapped->Length(), 0);
  EXPECT_EQ(mapped->Readable(), 0);
  EXPECT_FALSE(TMappedFile::Open(dir.path() + QStringLiteral("/missing.log"), error));
  // 2 is the Windows code for a file that was not found.
  EXPECT_EQ(error, 2u);
}

}  // namespace
