/*
 * Checks the rule for emptied security folders with a table of task settings and folder names, one
 * expected answer for each row.
 */
#include "backup/emptied_security_paths.h"

#include <gtest/gtest.h>

#include "task/backup_task.h"

namespace {

struct TCase {
  const char* name;
  bool bakFiles;
  TSecDirMode dirMode;
  bool syncFiles;
  const char* destDir;
  bool stopped;
  bool removes;
};

TEST(EmptiedSecurityPaths, OnlyDeletionsThatTakeSecurityCopiesWithThemEmptyTheirFolders) {
  // Each row that expects false breaks a single condition, so a condition that gets lost shows up
  // under that row's name.
  const TCase cases[] = {
      {"copies in a folder of each folder", true, TSecDirMode::sdSubDir, false, "/b/src/sub", false,
       true},
      {"copies in one folder for the run", true, TSecDirMode::sdRootDir, false, "/b/src", false,
       true},
      {"copies beside the files", true, TSecDirMode::sdNone, false, "/b/src", false, false},
      {"no security copies", false, TSecDirMode::sdSubDir, false, "/b/src", false, false},
      {"synchronisation copies keep the security copies", true, TSecDirMode::sdSubDir, true,
       "/b/src", false, false},
      {"a security folder itself", true, TSecDirMode::sdSubDir, false, "/b/src/~bak", false, false},
      {"its prefix in another case", true, TSecDirMode::sdSubDir, false, "/b/src/~BAK-2026", false,
       false},
      {"the prefix inside a name", true, TSecDirMode::sdSubDir, false, "/b/x~bak", false, true},
      {"a stopped run", true, TSecDirMode::sdSubDir, false, "/b/src", true, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new task for each row keeps settings from leaking into the next.
    TBackupTask t(45000);
    t.BakFiles = c.bakFiles;
    t.BakSec.DirMode = c.dirMode;
    // With this prefix "~BAK-2026" counts as a security folder, while "x~bak" does not, since the
    // prefix must stand at the start.
    t.BakSec.DirPrefix = QStringLiteral("~bak");
    t.SyncFiles = c.syncFiles;
    EXPECT_EQ(RemovesEmptiedSecurityPaths(t, QString::fromUtf8(c.destDir), c.stopped), c.removes);
  }
}

}  // namespace
