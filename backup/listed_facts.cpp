#include "backup/listed_facts.h"

bool ListingMayLeaveStatus(const TFolderFactsNeed& folder) {
  return !folder.SelectsByFacts && !folder.ZipDest && !folder.FtpDest && !folder.Simulated &&
         !folder.ReadsOtherName && !folder.CopiesSideBySide && !folder.DestHeldFiles;
}

bool FactsWaitForCopy(const TFolderFactsNeed& folder, const TListedFileFacts& file) {
  // A file with a copy is compared first and mostly not copied at all: opening it
  // would cost more than the look by name. A folder that may stall is not read from
  // on the walk's thread.
  return ListingMayLeaveStatus(folder) && file.StatusLeft && !file.CopyMayExist &&
         !file.FolderMayStall;
}
