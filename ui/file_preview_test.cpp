/*
 * Checks the preview's decisions on literal entries in three steps: which entries a folder choice
 * shows, how an entry splits into a row, and which entries a search finds. Each test walks a
 * table, and the failure message names the entry.
 */
#include "ui/file_preview.h"

#include <gtest/gtest.h>

TEST(FilePreviewTest, FolderChoiceShowsEntriesByKindAndCount) {
  struct {
    const char* text;
    int count;
    bool all, selected, notEmpty;
  } cases[] = {
      {"*./", 2, true, true, true},       {"*./empty/", 0, true, true, false},
      {"#./tmp/", 0, true, false, false}, {" a.txt|2024-01-01 10:00|1 KB", 0, true, true, true},
      {"", 0, true, true, true},
  };
  // Each entry is tried under all three choices. The empty text passes them all because it is
  // handled as a file, and "*./empty/" differs from "*./" only under dsNotEmpty, where its count
  // of 0 hides it.
  for (const auto& c : cases) {
    const QString text = QString::fromUtf8(c.text);
    EXPECT_EQ(PreviewEntryShown(text, c.count, TDirShow::dsAll), c.all) << c.text;
    EXPECT_EQ(PreviewEntryShown(text, c.count, TDirShow::dsSelected), c.selected) << c.text;
    EXPECT_EQ(PreviewEntryShown(text, c.count, TDirShow::dsNotEmpty), c.notEmpty) << c.text;
  }
  EXPECT_EQ(InitialDirShow({}), TDirShow::dsSelected);
  // Either flag alone is enough to start at dsNotEmpty.
  EXPECT_EQ(InitialDirShow({.NotEmpty = true}), TDirShow::dsNotEmpty);
  EXPECT_EQ(InitialDirShow({.NoDirSel = true}), TDirShow::dsNotEmpty);
}

TEST(FilePreviewTest, RowsOfEachKind) {
  struct {
    const char* text;
    int count;
    bool exclude;
    TPreviewRow row;
  } cases[] = {
      {" a b.txt|2024-01-02 03:04|1.5 KB",
       0,
       false,
       {TPreviewRowKind::pkFile, "a b.txt", "2024-01-02 03:04", "1.5 KB"}},
      {" no fields", 0, false, {TPreviewRowKind::pkFile, "no fields", "", ""}},
      {"*./docs/", 1, false, {TPreviewRowKind::pkFolder, "./docs/", "1 file", ""}},
      {"*./docs/", 0, false, {TPreviewRowKind::pkFolder, "./docs/", "No files", ""}},
      {"*./docs/", 12345, false, {TPreviewRowKind::pkFolder, "./docs/", "12,345 files", ""}},
      {"#./tmp/", 0, false, {TPreviewRowKind::pkExcluded, "./tmp/", "excluded", ""}},
      {"#./tmp/", 0, true, {TPreviewRowKind::pkExcluded, "./tmp/", "not excluded", ""}},
  };
  // The defaulted operator== compares all four fields, so a column that an entry does not fill
  // must stay empty. QString treats null and empty as equal, which lets the unset Second and Third
  // of " no fields" match "". The expected count and exclusion texts are English, so the test
  // relies on no translation replacing them.
  for (const auto& c : cases)
    EXPECT_EQ(PreviewRowOf(QString::fromUtf8(c.text), c.count, c.exclude), c.row) << c.text;
}

TEST(FilePreviewTest, SearchMatchesTheWholeEntryIgnoringCase) {
  struct {
    const char* search;
    const char* entry;
    bool match;
  } cases[] = {
      {"report", " Annual-REPORT.txt|2024-01-01|1 KB", true},
      {"2024", " a.txt|2024-01-01|1 KB", true},    // the time field is searched too
      {"*.txt", " a.txt|2024-01-01|1 KB", false},  // the entry ends with its size
      {"*.txt*", " a.txt|2024-01-01|1 KB", true},
      {"docs", "*./docs/", true},
      {"report", " summary.txt|2024|1 KB", false},
  };
  // The search text becomes a mask first: "docs" turns into "*docs*" and finds the folder entry,
  // while "*.txt" already holds a wildcard and is used unchanged.
  for (const auto& c : cases)
    EXPECT_EQ(PreviewEntryMatches(PreviewSearchMask(QString::fromUtf8(c.search)),
                                  QString::fromUtf8(c.entry)),
              c.match)
        << c.search << " " << c.entry;
}
