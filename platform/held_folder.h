#pragma once
// The folder in which a restore writes its current files, reached from the restore's
// target by the walk of platform/folder_handle.h (a link on the way is refused, never
// followed) and held while the files of that folder follow each other, so that the walk
// is made once per folder rather than once per file.
#include <QString>
#include <cstdint>
#include <memory>

#include "platform/folder_handle.h"

class THeldFolder {
 public:
  // The folder at or below top, made with its missing parents (MakeFolderBelow). Asked
  // again for the same top and folder, the first answer stands. 0 or the error code
  // (1921 for a link).
  std::uint32_t Hold(const QString& top, const QString& folder);
  // The folder of the last Hold that succeeded; nullptr after a failed one.
  const std::shared_ptr<const TFolderHandle>& Folder() const { return m_folder; }
  // Lets the folder go: the next Hold walks again (folders may have changed since).
  void Release();

 private:
  QString m_top;
  QString m_path;
  std::uint32_t m_code = 0;
  std::shared_ptr<const TFolderHandle> m_folder;
};
