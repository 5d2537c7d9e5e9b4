/*
 * Places a source's backup folder and applies the deletion rules to paths as text. BackupFolderOf
 * supplies the folder that the other two functions then judge.
 */
#include "editor/removed_backup.h"

#include <QStringList>
#include <algorithm>

#include "foundation/path_utils.h"
#include "foundation/volume_paths.h"
#include "task/backup_task.h"

namespace {

// An absolute path whose components are all real names.
bool IsPlainAbsolute(const QString& path) {
  if (!path.startsWith(u'/')) return false;
  const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
  return std::all_of(parts.begin(), parts.end(), [](const QString& p) { return IsNotDotDir(p); });
}

QString WithoutTrailingDelimiter(QString path) {
  while (path.size() > 1 && path.endsWith(u'/')) path.chop(1);
  return path;
}

}  // namespace

QString BackupFolderOf(const TBackupTask& task, const QString& dest, const QString& source) {
  return WithoutTrailingDelimiter(MakeDestinationPath(task.DestMode, task.DriveId, dest, source));
}

// IsInDir is paired with DirsEqual so that the destination itself is refused. An empty home skips
// only the home comparison.
bool BackupFolderDeletable(const QString& folder, const QString& dest, const QString& home) {
  if (!IsPlainAbsolute(folder) || !IsPlainAbsolute(dest)) return false;
  if (IsRootDir(folder) || (!home.isEmpty() && DirsEqual(folder, home))) return false;
  return IsInDir(dest, folder) && !DirsEqual(dest, folder);
}

QString RemoteRelativeBackupFolder(const QString& folder, const QString& dest) {
  // The closing delimiter keeps siblings out: for dest "/srv/b", "/srv/b2" doesn't start with
  // "/srv/b/", while "/srv/b/docs" yields "docs". The destination itself yields an empty text.
  const QString base = AddPathDelimiter(dest.isEmpty() ? QStringLiteral("/") : dest);
  if (!IsPlainAbsolute(folder) || !IsPlainAbsolute(base) || !folder.startsWith(base)) return {};
  return WithoutTrailingDelimiter(folder.mid(base.size()));
}
