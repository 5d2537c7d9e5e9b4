/*
 * Picks the warnings by destination and source file system first, then by what the task asks to
 * copy.
 */
#include "backup/source_limits.h"

#include "foundation/safe_format.h"
#include "foundation/translate.h"
#include "task/backup_task.h"

QStringList SourceLimitWarnings(const TBackupTask& task, bool ftp, TFileSystem source) {
  // Linux file systems keep both; the FAT family keeps neither.
  const bool fat = source == TFileSystem::fsFat || source == TFileSystem::fsExtFat;
  // A file system other than FAT or exFAT gets no warning, whatever the task asks.
  if (ftp || task.IsZipLayout() || !fat) return {};
  const QString where = Tr("source");
  QStringList warnings;
  if (task.CopyAltStreams)
    warnings << SafeFormat(Tr("The file system at the %s does not support alternate data streams!"),
                           where);
  if (task.CopyPermissions)
    warnings << SafeFormat(Tr("The file system at the %s does not support file permissions!"),
                           where);
  return warnings;
}
