#include "backup/listed_facts.h"

#include <gtest/gtest.h>

namespace {

// Each case changes one fact of a file that waits (a first backup of a plain file into
// a folder without copies) and tells whether its facts still wait for its copy.
TEST(ListedFacts, OnlyAFileNothingLooksAtBeforeItsCopyWaitsForItsOpen) {
  struct Case {
    const char* name;
    TFolderFactsNeed folder;
    TListedFileFacts file;
    bool waits;
  };
  const TListedFileFacts waiting{
      .StatusLeft = true, .CopyMayExist = false, .FolderMayStall = false};
  const Case cases[] = {
      {"a new file", {}, waiting, true},
      {"selection by attributes, size or time", {.SelectsByFacts = true}, waiting, false},
      {"zip destination", {.ZipDest = true}, waiting, false},
      {"FTP destination", {.FtpDest = true}, waiting, false},
      {"simulated run", {.Simulated = true}, waiting, false},
      {"read under another name", {.ReadsOtherName = true}, waiting, false},
      {"several copy workers", {.CopiesSideBySide = true}, waiting, false},
      {"the last folder's destination held files", {.DestHeldFiles = true}, waiting, false},
      {"status read by the listing (link, unknown kind, archive records)",
       {},
       {.StatusLeft = false, .CopyMayExist = false, .FolderMayStall = false},
       false},
      {"a copy at the destination in the form written",
       {},
       {.StatusLeft = true, .CopyMayExist = true, .FolderMayStall = false},
       false},
      {"a folder that may stall",
       {},
       {.StatusLeft = true, .CopyMayExist = false, .FolderMayStall = true},
       false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FactsWaitForCopy(c.folder, c.file), c.waits) << c.name;
    // The listing leaves the status exactly where the folder's facts let any file wait.
    EXPECT_EQ(ListingMayLeaveStatus(c.folder), FactsWaitForCopy(c.folder, waiting)) << c.name;
  }
}

}  // namespace
