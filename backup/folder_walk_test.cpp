// The walk of a folder's subfolders reads the next subfolder's listings while one is
// walked, and the walk of that next one works from them.
#include <gtest/gtest.h>

#include <QThread>

#include "backup/folder_listings.h"
#include "backup/testing/run_fixture.h"
#include "platform/file_attributes.h"

namespace {

class FolderWalkTest : public RunFixture {
 protected:
  TExtensionList entry{TBackupTask::DefaultNewPeriod(45000), TSubDirMode::sdmNormal};
};

TEST_F(FolderWalkTest, TheNextSubfolderIsListedWhileOneIsWalked) {
  MkDir("/src");
  MkDir("/dst");
  for (const char* folder : {"/src/a", "/src/b"}) {
    MkDir(folder);
    Write(QByteArray(folder) + "/early.txt", "1");
  }
  // Files that appear while the first subfolder is walked: its own listing was read
  // when it was entered, the second one's while the first was walked, before them.
  bool added = false;
  ui.onMessages = [&] {
    if (added) return;
    added = true;
    QThread::msleep(100);  // time for the listings begun ahead to be read
    Write("/src/a/late.txt", "2");
    Write("/src/b/late.txt", "2");
  };
  TRunCounters counters;
  bool inSelected = false;
  run->BackupDirEntry({.Source = Path("/src"),
                       .Dest = Path("/dst"),
                       .List = entry,
                       .Counters = counters,
                       .InSelected = inSelected,
                       .DirAttr = kFileAttributeDirectory});
  ui.onMessages = nullptr;
  ASSERT_TRUE(added);
  EXPECT_EQ(counters.CopiedFiles, 2);
  for (const char* folder : {"/dst/a", "/dst/b"}) {
    EXPECT_EQ(Read(QByteArray(folder) + "/early.txt"), "1") << folder;
    EXPECT_FALSE(QFile::exists(Path(QByteArray(folder) + "/late.txt"))) << folder;
  }
}

}  // namespace
