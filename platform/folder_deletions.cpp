/*
 * Removals and record keeping run on two separate states. Removing a name goes through the last
 * folder reached, which a mutex guards for several threads; the names whose records are pending
 * have no lock and belong to the owning thread. Both are kept for one folder at a time, so input
 * sorted by folder saves the most work.
 */
#include "platform/folder_deletions.h"

#include "platform/archive_store.h"
#include "platform/file_attributes.h"
#include "platform/file_name_codec.h"

namespace {

// The folder part of path ("/" for a name in the root, "." for a bare name).
QString FolderPart(const QString& path) {
  // "/a/b" gives "/a"; for "/f" the slash is at 0, and one character is kept so that the root
  // remains.
  const qsizetype slash = path.lastIndexOf(u'/');
  return slash < 0 ? QStringLiteral(".") : path.left(slash > 0 ? slash : 1);
}

}  // namespace

TFolderDeletions::TFolderDeletions(IFileSystem& disk, const QString& top)
    : m_disk(disk), m_top(top) {}

TFolderDeletions::~TFolderDeletions() { Flush(); }

void TFolderDeletions::SetTop(const QString& top) {
  std::lock_guard lock(m_heldMutex);
  m_top = top;
  // FolderPart never returns an empty string, so the next FolderOf opens its folder anew from the
  // new top.
  m_heldPath.clear();
  m_held.reset();
}

std::uint32_t TFolderDeletions::FolderOf(const QString& path,
                                         std::shared_ptr<const TOpenFolder>& folder) const {
  const QString parent = FolderPart(path);
  std::lock_guard lock(m_heldMutex);
  // A failure is kept like a success: further names in the same folder get the same code without
  // another try, until another folder or SetTop comes between.
  if (m_heldPath != parent) {
    m_held.reset();
    m_heldPath = parent;
    m_heldCode = m_disk.OpenFolderBelow(m_top.isEmpty() ? parent : m_top, parent, m_held);
  }
  // The caller's shared pointer keeps the folder alive when another thread moves m_held on.
  folder = m_held;
  return m_heldCode;
}

std::uint32_t TFolderDeletions::Delete(const QString& path) {
  if (const std::uint32_t code = Remove(path)) return code;
  Forget(path);
  return 0;
}

std::uint32_t TFolderDeletions::Remove(const QString& path) const {
  std::shared_ptr<const TOpenFolder> folder;
  if (const std::uint32_t code = FolderOf(path, folder)) return code;
  return m_disk.RemoveInFolder(*folder, path);
}

std::uint32_t TFolderDeletions::RemoveFolder(const QString& path) const {
  // Without the trim, "/a/b/" would have "/a/b" as its parent instead of "/a".
  QString trimmed = path;
  while (trimmed.size() > 1 && trimmed.endsWith(u'/')) trimmed.chop(1);
  std::shared_ptr<const TOpenFolder> folder;
  if (const std::uint32_t code = FolderOf(trimmed, folder)) return code;
  return m_disk.RemoveFolderInFolder(*folder, trimmed);
}

std::uint32_t TFolderDeletions::Trash(const QString& path) const {
  QString trimmed = path;
  while (trimmed.size() > 1 && trimmed.endsWith(u'/')) trimmed.chop(1);
  std::shared_ptr<const TOpenFolder> folder;
  if (const std::uint32_t code = FolderOf(trimmed, folder)) return code;
  return m_disk.TrashInFolder(*folder, trimmed);
}

void TFolderDeletions::Forget(const QString& path) {
  const QString folder = FolderPart(path);
  if (folder != m_folder) {
    // Must precede the change of m_folder, under which Flush files the pending names.
    Flush();
    m_folder = folder;
  }
  m_names.append(EncodeFileName(path.mid(path.lastIndexOf(u'/') + 1)));
}

void TFolderDeletions::Flush() {
  if (m_names.isEmpty()) return;
  // The folder's own key, as the store knows the files in it: its canonical path.
  const QByteArray key = ArchiveKey(m_folder, true);
  // Without a key the pending names are dropped and the store stays untouched.
  if (!key.isEmpty()) ArchiveStore()->Forget(key, m_names, {});
  m_names.clear();
}
