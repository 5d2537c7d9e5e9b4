/*
 * Checks the stored lists against real INI files in a temporary folder and the list editing purely
 * in memory. The file tests write exact bytes, call the load or save functions and compare the
 * list or the section's remaining keys.
 */
#include "foundation/stored_history.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "platform/testing/qt_printers.h"
#include "platform/testing/test_files.h"

namespace {

// The folder belongs to the fixture object, so each test gets its own and it is removed with the
// test.
class HistoryListTest : public ::testing::Test {
 protected:
  QString WriteFile(const QByteArray& bytes) {
    const QString path = m_dir.filePath("history.ini");
    EXPECT_TRUE(WriteTestFile(path, bytes));
    return path;
  }
  QTemporaryDir m_dir;
};

TEST_F(HistoryListTest, LoadSkipsGapsAndEmptiesUpToTheMaximum) {
  const QString path = WriteFile(
      "[Dirs]\nHistory0=/a\nHistory1=\nHistory3=say #hi#\nHistory4=/over\n"
      "[Other]\nPath2=/x\n[Empty]\n");
  QStringList list{"kept"};
  // With a maximum of 4 the last key tried is History3, so "/over" under History4 stays out; the
  // default maximum further down brings it in.
  LoadHistoryFile(path, "Dirs", "", true, 4, list);
  EXPECT_EQ(list, QStringList({"/a", "say \"hi\""}));

  LoadHistoryFileDef(path, "Dirs", "History", false, list);
  EXPECT_EQ(list, QStringList({"/a", "say #hi#", "/over"}));

  // The section and the keys are spelled "Other" and "Path2" in the file: names match without
  // regard to case.
  LoadHistoryFileDef(path, "other", "path", false, list);
  EXPECT_EQ(list, QStringList({"/x"}));

  // A missing or empty section leaves the list as it was.
  LoadHistoryFileDef(path, "Missing", "", false, list);
  LoadHistoryFileDef(path, "Empty", "", false, list);
  EXPECT_EQ(list, QStringList({"/x"}));
}

TEST_F(HistoryListTest, SaveQuotesAndRemovesEntriesOfALongerOldList) {
  const QString path = WriteFile(
      "\xEF\xBB\xBF[Dirs]\nHistory0=/old0\nHistory1=/old1\nHistory2=/old2\nHistory7=/old7\n"
      "HistoryX=keep\nWidth=300\n");
  // Two entries replace four: History2 and History7 must go, while HistoryX and Width are not
  // numbered entries and must stay.
  SaveHistoryFile(path, "Dirs", "", true, 10, {"say \"hi\"", "/b"}, false);

  // Read anew from the disk, so the checks see what was really saved.
  TMemIniFile ini(path);
  EXPECT_TRUE(ReadTestFile(path).startsWith("\xEF\xBB\xBF"));  // still UTF-8 with its mark
  EXPECT_EQ(ini.ReadSection("Dirs"), QStringList({"History0", "History1", "HistoryX", "Width"}));
  EXPECT_EQ(ini.ReadString("Dirs", "History0", ""), "say #hi#");
  QStringList list;
  LoadHistoryDef(ini, "Dirs", "", true, list);
  EXPECT_EQ(list, QStringList({"say \"hi\"", "/b"}));

  // The maximum cuts the list; erasing drops the section's other keys.
  SaveHistory(ini, "Dirs", "", false, 1, {"/1", "/2"}, true);
  EXPECT_EQ(ini.ReadSection("Dirs"), QStringList({"History0"}));
  // An empty list removes the only key left, History0, and a section without keys no longer counts
  // as existing.
  SaveHistoryDef(ini, "Dirs", "", false, {}, false);
  EXPECT_FALSE(ini.SectionExists("Dirs"));
}

TEST(HistoryList, AddAndRemoveEntries) {
  struct TCase {
    QStringList before;
    const char* text;
    int max;
    QStringList after;
  };
  // In order: a match moves up in its new spelling, a full list drops its last entry, an overlong
  // one is cut to the maximum, an empty text does nothing, and 0 means no limit.
  const TCase cases[] = {
      {{"a", "B", "c"}, "b", 5, {"b", "a", "c"}},      {{"a", "b", "c"}, "d", 3, {"d", "a", "b"}},
      {{"a", "b", "c", "d"}, "e", 3, {"e", "a", "b"}}, {{"a", "b"}, "", 3, {"a", "b"}},
      {{"a", "b"}, "c", 0, {"c", "a", "b"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    QStringList list = c.before;
    AddToHistory(list, c.text, c.max);
    EXPECT_EQ(list, c.after);
  }

  QStringList list{"a", "B", "c"};
  RemoveFromList(list, "b");
  // Removing an entry that is not in the list must leave it alone.
  RemoveFromList(list, "missing");
  EXPECT_EQ(list, QStringList({"a", "c"}));
}

}  // namespace
