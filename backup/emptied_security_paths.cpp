/*
 * Answers from the stop flag, the task's settings and the destination folder's last name alone,
 * ignoring case in the prefix.
 */
#include "backup/emptied_security_paths.h"

#include "foundation/path_utils.h"
#include "task/backup_task.h"

bool RemovesEmptiedSecurityPaths(const TBackupTask& t, const QString& destDir, bool stopped) {
  return !stopped && !t.SyncFiles && t.BakFiles && t.BakSec.DirMode != TSecDirMode::sdNone &&
         !GetLastDirName(destDir).startsWith(t.BakSec.DirPrefix, Qt::CaseInsensitive);
}
