/*
 * Checks the window's decisions without creating a window. One table drives DirPageLook through
 * combinations of source kind, archive and "zip files" setting, and a second test covers the
 * captions, help topics and filter texts.
 */
#include "restore-program/window_rules.h"

#include <gtest/gtest.h>

#include "restore-program/restore_command_line.h"

namespace {

TEST(WindowRules, TheDirectoryPageShowsWhatItsSourceKindNeeds) {
  // The first three columns are the arguments and the rest the expected look, in the order the
  // checks below compare them.
  const struct {
    int Kind;
    bool InsideZip, UnpackZip;
    int Page;
    bool Buttons, Unpack, FolderOptions, ZipAsFolders;
  } cases[] = {
      {kSourceSelectedFiles, false, false, 0, true, true, true, true},
      // "zip files" checked: archives are files to unpack, not folders to enter.
      {kSourceSelectedFiles, false, true, 0, true, true, true, false},
      {kSourceSelectedFiles, true, false, 0, true, false, false, true},
      {kSourceWholeDir, false, true, 1, false, true, true, true},
      {kSourceWholeDir, true, false, 1, false, false, false, true},
      {kSourceSchedule, false, false, 2, false, true, true, false},
      // A schedule inside an archive is refused: the whole folder is restored instead.
      {kSourceSchedule, true, false, 1, false, false, false, true},
  };
  for (const auto& c : cases) {
    // The same checks run for each row, so the trace prints the inputs to tell which row failed.
    SCOPED_TRACE(testing::Message() << c.Kind << c.InsideZip << c.UnpackZip);
    const TDirPageLook look = DirPageLook(c.Kind, c.InsideZip, c.UnpackZip);
    EXPECT_EQ(look.Page, c.Page);
    EXPECT_EQ(look.FileButtons, c.Buttons);
    EXPECT_EQ(look.UnpackPanel, c.Unpack);
    EXPECT_EQ(look.FolderOptions, c.FolderOptions);
    EXPECT_EQ(look.ZipAsFolders, c.ZipAsFolders);
  }
}

TEST(WindowRules, CaptionsTopicsAndFilterTexts) {
  // Only the start and the closing bracket are compared, because the word size and the version in
  // between depend on the build.
  EXPECT_TRUE(RestoreCaption(true).startsWith("Restore files from zip archive - "));
  EXPECT_TRUE(RestoreCaption(false).startsWith("Restore files from backup - "));
  EXPECT_TRUE(RestoreCaption(false).endsWith(")"));
  EXPECT_EQ(RestoreHelpTopic(true), "kv-restore.html#zip");
  EXPECT_EQ(RestoreHelpTopic(false), "kv-restore.html#kvrest");
  EXPECT_EQ(FilterFieldText(0, "*.txt"), "All files");
  EXPECT_EQ(FilterFieldText(1, "*.txt"), "only *.txt");
  // 2 | 8 is 10; the extra bit 3 must be masked away so that the mode still reads as 2.
  EXPECT_EQ(FilterFieldText(2 | 8, "^a"), "all except ^a");
}

}  // namespace
