/*
 * Names the first path setting of a task that cannot be used, the destination before the sources;
 * BuFtp skips the destination check, and an empty answer means none.
 */
#include "backup/task_paths.h"

#include "backup/backup_task.h"
#include "foundation/volume_paths.h"
#include "platform/file_name_codec.h"

QString UnusablePathKey(const TBackupTask& task, const QString& destination) {
  if (!task.BuFtp && (!CanEncodeFileName(destination) ||
                      !(destination.startsWith(u'/') || IsVolumeLabelPath(destination))))
    return QStringLiteral("Destination");
  for (const auto& entry : task.Dirs)
    if (!CanEncodeFileName(entry->VPath) || !CanEncodeFileName(entry->SPath))
      return QStringLiteral("Source");
  return {};
}
