// kvrestore makes each restored file in its folder as reached from the target: a folder
// of the target swapped for a link to an outside folder between that moment and the
// file's creation is never followed, and nothing outside is written.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>

#include "platform/testing/fault_file_system.h"
#include "platform/testing/qt_printers.h"
#include "restore-program/restore_controller.h"
#include "restore-program/testing/scripted_restore_view.h"
#include "restore-program/zip_listing.h"
#include "tools/testing/zip_records_fixture.h"

namespace {

class RestoreLinks : public ZipRecordsFixture {
 protected:
  void SetUp() override {
    ZipRecordsFixture::SetUp();
    for (const char* folder : {"/out", "/out/a", "/outside"}) MkDir(folder);
    // The swap comes as the first file of /out/a is made, whatever is made before.
    m_swap = [this](const QString& path) {
      if (!path.startsWith(Path("/out/a"))) return m_disk.BeforeCreate(m_swap);
      ASSERT_EQ(::rename(Raw("/out/a").constData(), Raw("/aside").constData()), 0);
      ASSERT_EQ(::symlink(Raw("/outside").constData(), Raw("/out/a").constData()), 0);
    };
    m_disk.BeforeCreate(m_swap);
    m_controller.Controls.Target = Path("/out");
    m_controller.Controls.Overwrite = kOverwriteAll;
  }
  void ExpectNothingOutside() {
    EXPECT_TRUE(
        QDir(Path("/outside")).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
  }

  TFaultFileSystem m_disk;
  std::function<void(const QString&)> m_swap;
  TScriptedRestoreView m_view;
  TRestoreController m_controller{m_view,    Path("/kvrestore.log"),
                                  QString(), [] { return QDateTime::currentDateTime(); },
                                  {},        m_disk};
};

TEST_F(RestoreLinks, TheZipPageNeverWritesThroughAFolderSwappedForALink) {
  TZipListing listing;
  ASSERT_TRUE(listing.LoadArchive(RealFileSystem(), Path("/set.zip"), false, m_view));
  m_controller.RestoreZip(listing);
  ExpectNothingOutside();
  EXPECT_EQ(Read("/aside/new.txt"), "a/new.txta/new.txta/new.txt");
  EXPECT_EQ(Read("/out/b/kept.txt"), "b/kept.txtb/kept.txtb/kept.txt");
}

TEST_F(RestoreLinks, AWholeFolderNeverWritesThroughAFolderSwappedForALink) {
  for (const char* folder : {"/bak", "/bak/a", "/bak/b"}) MkDir(folder);
  Write("/bak/a/one.txt", "one");
  Write("/bak/a/two.txt", "two");
  Write("/bak/b/three.txt", "three");
  m_controller.Controls.Folder = Path("/bak");
  m_controller.Controls.SourceKind = kSourceWholeDir;
  m_view.Answers = {true};  // restore into the folder that is not empty
  m_controller.Restore();
  ExpectNothingOutside();
  EXPECT_EQ(Read("/aside/one.txt"), "one");
  EXPECT_EQ(Read("/aside/two.txt"), "two");
  EXPECT_EQ(Read("/out/b/three.txt"), "three");
}

}  // namespace
