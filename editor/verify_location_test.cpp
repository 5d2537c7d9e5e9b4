/*
 * Checks the backup, source and base places found for each destination layout, with paths given as
 * plain strings. The first test runs one set of inputs through layouts 0 to 7; the second covers
 * archive names of layout 5 and inputs without a source folder.
 */
#include "editor/verify_location.h"

#include <gtest/gtest.h>

TEST(VerifyPlaceOf, EachLayoutFindsItsBackupAndSource) {
  TVerifyInputs in;
  in.firstSource = "/home/anna/Data/Docs/";
  in.destination = "/media/usb/backup";
  in.zipPattern = "KV-%volume%-week";
  in.runZipName = "KV-2026-12-16.zip";
  in.volumeLabel = "HOME";
  in.driveId = "Drv?";
  in.documents = "/home/anna/Documents/";
  // For layout 5 the pattern counts from its first "-" on: "-%volume%-week" becomes "-HOME-week"
  // and follows the folder name Docs.
  const struct {
    int mode;
    TVerifyPlace place;
  } cases[] = {
      {0, {"/media/usb/backup", "", ""}},
      {1, {"/media/usb/backup", "/", ""}},
      {2, {"/media/usb/backup", "/home/anna/Data/Docs/", ""}},
      {3, {"/media/usb/backup", "/home/anna/Data", ""}},
      {4, {"/media/usb/backup/KV-2026-12-16.zip", "/", ""}},
      {5, {"/media/usb/backup/Docs-HOME-week.zip", "/home/anna/Data/Docs/", ""}},
      {6, {"/media/usb/backup/Drv/home/anna/Data/Docs/KV-2026-12-16.zip", "", "/media/usb/backup"}},
      {7, {"/media/usb/backup/home/anna/Data/Docs/KV-2026-12-16.zip", "/", "/media/usb/backup"}},
  };
  for (const auto& c : cases) {
    in.destMode = c.mode;
    const TVerifyPlace place = VerifyPlaceOf(in);
    EXPECT_EQ(place.backup, c.place.backup) << c.mode;
    EXPECT_EQ(place.source, c.place.source) << c.mode;
    EXPECT_EQ(place.base, c.place.base) << c.mode;
  }
}

TEST(VerifyPlaceOf, ZipNamesOfRootArchivesAndTasksWithoutEntries) {
  TVerifyInputs in;
  in.destMode = 5;
  in.firstSource = "/srv/Photos";
  in.destination = "/b";
  in.zipPattern = "Photos";  // no "-": the folder name alone
  EXPECT_EQ(VerifyPlaceOf(in).backup, "/b/Photos.zip");
  in.zipPattern = "x-Y.ZIP";  // an extension of the right kind is kept
  EXPECT_EQ(VerifyPlaceOf(in).backup, "/b/Photos-Y.ZIP");
  in.firstSource.clear();
  in.documents = "/home/anna/Documents/";
  // These layouts would otherwise give no source, the folder itself, its parent or its drive;
  // without a source entry the documents folder replaces them all.
  for (int mode : {0, 2, 3, 7}) {
    in.destMode = mode;
    EXPECT_EQ(VerifyPlaceOf(in).source, "/home/anna/Documents/") << mode;
  }
}
