// The zip page's restore writes the archive-attribute records of each folder's new
// files together: the store must hold what writing each record at once gives, and a
// store that refuses them turns each such file into a failure with its line.
#include <gtest/gtest.h>

#include "foundation/translate.h"
#include "platform/file_system.h"
#include "platform/testing/qt_printers.h"
#include "restore-program/restore_controller.h"
#include "restore-program/testing/scripted_restore_view.h"
#include "restore-program/zip_listing.h"
#include "tools/testing/zip_records_fixture.h"

namespace {

class ZipPageRecords : public ZipRecordsFixture {
 protected:
  // The zip page's Restore of every member of the archive into dest.
  void RestoreZip(const QByteArray& dest) {
    TZipListing listing;
    ASSERT_TRUE(listing.LoadArchive(RealFileSystem(), Path("/set.zip"), false, m_view));
    m_controller.Controls.Target = Path(dest);
    m_controller.Controls.Overwrite = kOverwriteAll;
    m_controller.RestoreZip(listing);
  }

  TScriptedRestoreView m_view;
  TRestoreController m_controller{m_view, Path("/kvrestore.log")};
};

TEST_F(ZipPageRecords, TheStoreHoldsWhatWritingEachRecordAtOnceGives) {
  Prepare("/batched");
  Prepare("/each");
  RestoreZip("/batched");
  ExtractEach("/each");
  EXPECT_EQ(Read("/batched/a/old.txt"), "a/old.txta/old.txta/old.txt");
  ExpectRecordsAsWrittenEach("/batched", "/each");
  // Only the member whose destination is a folder failed.
  EXPECT_EQ(m_controller.Failures(), 1);
  EXPECT_EQ(m_controller.Restored(), 4);
}

TEST_F(ZipPageRecords, AStoreThatRefusesTheRecordsFailsEachFileThatNeedsOne) {
  Prepare("/batched");
  Prepare("/each");
  UseRefusingStore();
  RestoreZip("/batched");
  // new, old and ro, as when each is written at once, beside the blocked member.
  EXPECT_EQ(m_controller.Failures(), 1 + ExtractEach("/each"));
  EXPECT_EQ(m_controller.Failures(), 4);
  EXPECT_EQ(m_controller.Restored(), 1);
  // The files whose record waited for the folder's batch are named by destination.
  for (const char* name : {"a/new.txt", "a/old.txt"})
    EXPECT_TRUE(m_controller.ErrorListForTests().contains(Tr("Error restoring file: ") +
                                                          Path("/batched/") + name))
        << name;
  EXPECT_EQ(Read("/batched/a/new.txt"), "a/new.txta/new.txta/new.txt");
}

}  // namespace
