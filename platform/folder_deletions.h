#pragma once
// Deletes many files, folder by folder, at the cost of one name removal each: the
// archive store's records of the deleted files are forgotten together, in one
// transaction per folder, instead of one look-up and one write for each file. Meant
// for long runs of deletions that come folder by folder, such as a clean-up.
//
// Not thread-safe: one object per thread. Nothing is owned but the pending names.
#include <QByteArray>
#include <QList>
#include <QString>

#include "platform/file_system.h"

class TFolderDeletions final {
 public:
  // disk: where names are removed; the default is the real one.
  explicit TFolderDeletions(IFileSystem& disk = RealFileSystem());
  // Forgets what is still pending (Flush).
  ~TFolderDeletions();
  TFolderDeletions(const TFolderDeletions&) = delete;
  TFolderDeletions& operator=(const TFolderDeletions&) = delete;

  // Removes the file at path (a link as a link, its target untouched) whatever its
  // read-only bit says. Returns 0 or the Windows error code (2 when it is missing).
  // Its archive-store record is forgotten at the next Flush, which a file of another
  // folder brings about.
  std::uint32_t Delete(const QString& path);
  // The two halves of Delete, for removals done on another thread: Remove only takes
  // the name away (it may run on any thread when the disk may), Forget then notes the
  // record of a file removed, on the object's thread.
  std::uint32_t Remove(const QString& path) const { return m_disk.Remove(path); }
  void Forget(const QString& path);
  // Forgets the records of the files deleted since the last Flush.
  void Flush();

 private:
  IFileSystem& m_disk;
  QString m_folder;           // the folder of the pending names
  QList<QByteArray> m_names;  // deleted files of m_folder whose records are pending
};
