/*
 * Runs a table of tasks through SourceLimitWarnings and compares whole lists, so a missing, extra
 * or misplaced warning fails.
 */
#include "backup/source_limits.h"

#include <gtest/gtest.h>

#include "platform/testing/qt_printers.h"
#include "task/backup_task.h"

namespace {

// The full texts match only while Tr returns the English source unchanged.
const QString kStreams = "The file system at the source does not support alternate data streams!";
const QString kPermissions = "The file system at the source does not support file permissions!";

TEST(SourceLimits, AreWarnedOfOnlyWhereSeparateCopiesCouldCarryThem) {
  using F = TFileSystem;
  // Rows that expect nothing ask for both streams and permissions, so the empty list can come only
  // from the destination or the file system.
  const struct {
    const char* what;
    int destMode;
    bool ftp;
    F source;
    bool streams, permissions;
    QStringList warnings;
  } cases[] = {
      {"FAT source, separate files", 2, false, F::fsFat, true, true, {kStreams, kPermissions}},
      {"exFAT source, full path", 1, false, F::fsExtFat, false, true, {kPermissions}},
      {"only what the task copies", 0, false, F::fsFat, true, false, {kStreams}},
      {"a Linux file system keeps both", 2, false, F::fsExt4, true, true, {}},
      {"one archive", 4, false, F::fsFat, true, true, {}},
      {"an archive per folder", 5, false, F::fsFat, true, true, {}},
      {"archives by subfolder", 7, false, F::fsFat, true, true, {}},
      {"an FTP server", 2, true, F::fsFat, true, true, {}},
  };
  for (const auto& c : cases) {
    TBackupTask task(45000);
    task.DestMode = c.destMode;
    task.CopyAltStreams = c.streams;
    task.CopyPermissions = c.permissions;
    // Names the row, since EXPECT lets the loop go on.
    EXPECT_EQ(SourceLimitWarnings(task, c.ftp, c.source), c.warnings) << c.what;
  }
}

}  // namespace
