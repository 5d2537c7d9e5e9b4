/*
 * Decides whether a backup file may go to its destination path, remembering whether the last
 * parent folder existed so that neighbouring files share one folder check.
 */
#include "tools/dest_times.h"

#include "foundation/long_path.h"
#include "tools/restore_selection.h"

bool TDestTimes::Allows(int mode, qint64 t, const QString& path, int deltaTime, bool dstIgnore) {
  // Overwriting everything needs no look at the destination.
  if (mode == kOverwriteAll) return true;
  return OverwriteAllows(mode, t, WriteTime(path), deltaTime, dstIgnore);
}

std::optional<qint64> TDestTimes::WriteTime(const QString& path) {
  const qsizetype slash = path.lastIndexOf(u'/');
  // For "a" or "/a" the folder is empty, so the file itself is queried.
  const QString folder = slash <= 0 ? QString() : path.left(slash);
  if (!folder.isEmpty() && folder != m_folder) {
    m_folder = folder;
    m_folderExists = ExtDirectoryExists(m_disk, folder, true);
  }
  if (!folder.isEmpty() && !m_folderExists) return std::nullopt;
  return DestWriteTime(m_disk, path);
}
