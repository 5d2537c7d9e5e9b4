#pragma once
// The folder in which a restore writes its current files, reached from the restore's
// target by the walk of platform/folder_handle.h (a link on the way is refused, never
// followed) and held while the files of that folder follow each other, so that the walk
// is made once per folder rather than once per file. Its subfolders' times are set
// through it too, so that a folder swapped for a link is never changed outside.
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
  // Opens path, a folder directly in the folder held, for setting its times through the
  // open folder (IFileSystem::SetOpenFileTimes): by its name in the held folder, a link
  // in its place refused (1921), never followed. 0 or the error code; 3 without a held
  // folder or for a path that does not lie directly in it.
  std::uint32_t OpenSubFolder(const QString& path, TFileDescriptor& fd) const;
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
