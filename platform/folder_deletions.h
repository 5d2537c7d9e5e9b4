#pragma once
// Deletes many files, folder by folder, at the cost of one name removal each: the
// archive store's records of the deleted files are forgotten together, in one
// transaction per folder, instead of one look-up and one write for each file. Meant
// for long runs of deletions that come folder by folder, such as a clean-up.
//
// Every name is removed in its folder as reached from the top folder the files were
// found below (IFileSystem::OpenFolderBelow): a folder of the tree that was swapped for
// a link since it was scanned is refused (1921), never followed, and the files it
// points at stay. The folder in work is held open until the next one is needed.
//
// One thread owns the object; Remove, RemoveFolder and Trash may also be called from
// other threads at the same time (when the disk allows). Nothing is owned but the
// pending names and the folder held.
#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>
#include <mutex>

#include "platform/file_system.h"

class TFolderDeletions final {
 public:
  // disk: where names are removed; the default is the real one. top: the folder the
  // files lie below (SetTop).
  explicit TFolderDeletions(IFileSystem& disk = RealFileSystem(), const QString& top = {});
  // Forgets what is still pending (Flush).
  ~TFolderDeletions();
  TFolderDeletions(const TFolderDeletions&) = delete;
  TFolderDeletions& operator=(const TFolderDeletions&) = delete;

  // The folder below which the next deletions lie; empty: each file's own folder is
  // taken as it is found (its path followed).
  void SetTop(const QString& top);

  // Removes the file at path (a link as a link, its target untouched) whatever its
  // read-only bit says. Returns 0 or the Windows error code (2 when it is missing).
  // Its archive-store record is forgotten at the next Flush, which a file of another
  // folder brings about.
  std::uint32_t Delete(const QString& path);
  // The two halves of Delete, for removals done on another thread: Remove only takes
  // the name away, Forget then notes the record of a file removed, on the object's
  // thread.
  std::uint32_t Remove(const QString& path) const;
  void Forget(const QString& path);
  // Removes the empty folder at path (a link as a link). 0 or the error code.
  std::uint32_t RemoveFolder(const QString& path) const;
  // Moves the file, link or folder at path into the trash (platform/trash.h): 0, 2 when
  // it is missing, 5 when no trash takes it, or the error of reaching its folder.
  std::uint32_t Trash(const QString& path) const;
  // Forgets the records of the files deleted since the last Flush.
  void Flush();

 private:
  // The folder of path held open, reached from the top; 0 or the error code.
  std::uint32_t FolderOf(const QString& path, std::shared_ptr<const TOpenFolder>& folder) const;

  IFileSystem& m_disk;
  QString m_top;
  QString m_folder;           // the folder of the pending names
  QList<QByteArray> m_names;  // deleted files of m_folder whose records are pending
  mutable std::mutex m_heldMutex;
  mutable QString m_heldPath;  // the folder last reached, with the result
  mutable std::shared_ptr<const TOpenFolder> m_held;
  mutable std::uint32_t m_heldCode = 0;
};
