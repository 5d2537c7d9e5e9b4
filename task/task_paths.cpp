/*
 * Both key finders test path by path and stop at the first failure, so one key is reported even
 * when several paths are bad.
 */
#include "task/task_paths.h"

#include "foundation/safe_format.h"
#include "foundation/translate.h"
#include "foundation/volume_paths.h"
#include "platform/file_name_codec.h"
#include "task/backup_task.h"

bool IsUsableRunPath(const QString& path) {
  return CanEncodeFileName(path) && (path.startsWith(u'/') || IsVolumeLabelPath(path));
}

QString InvalidPathKeyText(const QString& key) {
  return SafeFormat(Tr("Invalid path in the key \"%s\""), key);
}

QString UnusableFolderKey(const QList<TTaskFolder>& folders) {
  for (const TTaskFolder& folder : folders)
    if (!folder.Path.isEmpty() && !IsUsableRunPath(folder.Path)) return folder.Key;
  return {};
}

QString UnusablePathKey(const TBackupTask& task, const QString& destination) {
  if (!task.BuFtp && !IsUsableRunPath(destination)) return QStringLiteral("Destination");
  // VPath is the stored text and may still hold a placeholder such as "%documents%", so it is
  // tested for encoding alone; SPath must pass the full test.
  for (const auto& entry : task.Dirs)
    if (!CanEncodeFileName(entry->VPath) || !IsUsableRunPath(entry->SPath))
      return QStringLiteral("Source");
  return {};
}
