/*
 * Checks that copying a summary reports success and leaves the file data as they were.
 */
#include "engine/file_summary.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

TEST(FileSummary, CopySucceedsAndLeavesTheDestinationAlone) {
  QTemporaryDir dir;
  const QString source = dir.filePath("source.odt");
  const QString dest = dir.filePath("dest.odt");
  for (const auto& [name, content] : {std::pair{source, "source data"}, {dest, "copy"}}) {
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
  }
  // Starts with one set, so the check for an empty list proves that reading cleared it.
  TFileSummary summary{TFilePropertySet{QUuid::createUuid(), {}}};
  EXPECT_EQ(ReadFileSummary(source, summary), 0u);
  EXPECT_TRUE(summary.isEmpty());
  EXPECT_EQ(CopyFileSummary(source, dest), 0u);
  // The two files were given different contents, so a copy of the data would show here.
  QFile f(dest);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), "copy");
}

}  // namespace
