// The annotated tasks of samples/ run as a user would run them, with only their
// @SOURCE@, @DEST@ and @LOG@ values filled in.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDate>

#include "tests/e2e/korvane_run.h"
#include "platform/testing/peer_tool.h"
#include "platform/testing/qt_printers.h"

namespace {

class SampleTask : public KorvaneRun {
 protected:
  void SetUp() override {
    KorvaneRun::SetUp();
    WriteFile(Path("src/readme.txt"), "read me\n");
    WriteFile(Path("src/notes/monday.txt"), "monday\n");
  }

  // The sample's text with its values filled in, written to the scratch folder.
  QString Sample(const QString& name) {
    QString text = QString::fromUtf8(ReadFile(QStringLiteral(KV_SOURCE_DIR "/samples/") + name));
    EXPECT_FALSE(text.isEmpty()) << name.toStdString();
    text.replace("@SOURCE@", Path("src")).replace("@DEST@", Path("dest")).replace("@LOG@", Path("log.txt"));
    WriteFile(Path(name), text.toUtf8());
    return Path(name);
  }
};

TEST_F(SampleTask, PlainCopyMirrorsTheFolder) {
  ASSERT_EQ(Korvane(Sample("plain-copy.buj")), 0) << Log();
  EXPECT_EQ(ReadFile(Path("dest/readme.txt")), "read me\n");
  EXPECT_EQ(ReadFile(Path("dest/notes/monday.txt")), "monday\n");
}

TEST_F(SampleTask, GzipCompressesEachFileForAnyGzip) {
  ASSERT_EQ(Korvane(Sample("gzip.buj")), 0) << Log();
  const TToolResult unpacked = RunTool("gzip", {"-dc", Path("dest/notes/monday.txt.gz")});
  ASSERT_TRUE(unpacked.ok()) << unpacked.err.constData();
  EXPECT_EQ(unpacked.out, "monday\n");
}

TEST_F(SampleTask, IncrementalWritesADatedFolderOfTheChangesOnly) {
  const QString task = Sample("incremental.buj");
  const QString day = QDate::currentDate().toString(Qt::ISODate);
  ASSERT_EQ(Korvane(task), 0) << Log();
  if (QDate::currentDate().toString(Qt::ISODate) != day) GTEST_SKIP() << "the day changed during the run";
  EXPECT_EQ(ReadFile(Path("dest/" + day + "/notes/monday.txt")), "monday\n");
  EXPECT_EQ(ReadFile(Path("dest/" + day + "/readme.txt")), "read me\n");

  // The second run copies only what changed since the first.
  WriteFile(Path("src/notes/tuesday.txt"), "tuesday\n");
  QFile::remove(Path("log.txt"));
  ASSERT_EQ(Korvane(task), 0) << Log();
  if (QDate::currentDate().toString(Qt::ISODate) != day) GTEST_SKIP() << "the day changed during the run";
  EXPECT_EQ(ReadFile(Path("dest/" + day + "/notes/tuesday.txt")), "tuesday\n");
  EXPECT_THAT(Log(), testing::HasSubstr("Backup: 1 of 3 files copied"));
}

}  // namespace
