#pragma once
// The overwrite rule of a restore's scan against what lies at the destination. A scan
// asks for every file it finds, folder after folder; into a destination folder that
// does not exist yet, which is the common restore into a new folder, it costs one look
// at that folder instead of one for each file. What the run writes after the scan is
// not seen. UI thread.
#include <QString>
#include <optional>

class IFileSystem;

class TDestTimes final {
 public:
  // Looks on disk, which must outlive the object.
  explicit TDestTimes(IFileSystem& disk) : m_disk(disk) {}
  // Whether the backup file of time t (seconds UTC) may go to path under the overwrite
  // mode, tolerance and one-hour allowance (tools/restore_selection.h OverwriteAllows).
  bool Allows(int mode, qint64 t, const QString& path, int deltaTime, bool dstIgnore);
  // The last-write time of path, nothing when there is no file.
  std::optional<qint64> WriteTime(const QString& path);

 private:
  IFileSystem& m_disk;
  QString m_folder;  // the folder last looked at
  bool m_folderExists = true;
};
