// The log of a run names each folder's selection in the words of the editor's source
// list, under the folder's "Filter:" line.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/e2e/korvane_run.h"

namespace {

using testing::HasSubstr;
using testing::Not;

TEST_F(KorvaneRun, LongLogNamesEachFolderSelection) {
  WriteFile(Path("src/a/new.txt"), "a");
  WriteFile(Path("src/b/file.doc"), "b");
  const QString task = Task({"Destination=" + Path("dest")}, {Path("src/a"), Path("src/b")});
  QByteArray text = ReadFile(task);
  text.replace("LogFile=3", "LogFile=2");
  // The first folder: the last three days of creation time and only text files.
  text.replace("[Dir001]",
               "TimeMode=5\nDays=3\nUseCreationTime=1\nDateFrom=2020-01-01\nDateTo=2020-12-31\n"
               "FilterMode=1\nFilter=*.txt\n[Dir001]");
  // The second: files above 2 KiB that are not hidden.
  text += "SizeMode=2\nMinSize=2048\nAttributes=32\n";
  WriteFile(task, text);
  ASSERT_EQ(Korvane(task), 0) << m_output.toStdString() << Log();
  EXPECT_THAT(Log(), HasSubstr("    Filter:  [not older than 3 days[C], only *.txt]\r\n"));
  EXPECT_THAT(Log(), HasSubstr("    Filter:  [all [-h] >2 KiB]\r\n"));

  // Below level 2 the line is left out.
  text.replace("LogFile=2", "LogFile=1");
  WriteFile(task, text);
  QFile::remove(Path("log.txt"));
  ASSERT_EQ(Korvane(task), 0) << m_output.toStdString() << Log();
  EXPECT_THAT(Log(), Not(HasSubstr("Filter:")));
}

}  // namespace
