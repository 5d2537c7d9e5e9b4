#include "task/task_paths.h"

#include "foundation/volume_paths.h"
#include "platform/file_name_codec.h"
#include "task/backup_task.h"

QString UnusablePathKey(const TBackupTask& task, const QString& destination) {
  if (!task.BuFtp && (!CanEncodeFileName(destination) ||
                      !(destination.startsWith(u'/') || IsVolumeLabelPath(destination))))
    return QStringLiteral("Destination");
  for (const auto& entry : task.Dirs)
    if (!CanEncodeFileName(entry->VPath) || !CanEncodeFileName(entry->SPath))
      return QStringLiteral("Source");
  return {};
}
