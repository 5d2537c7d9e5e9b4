#include "platform/folder_deletions.h"

#include "platform/archive_store.h"
#include "platform/file_attributes.h"
#include "platform/file_name_codec.h"

TFolderDeletions::TFolderDeletions(IFileSystem& disk) : m_disk(disk) {}

TFolderDeletions::~TFolderDeletions() { Flush(); }

std::uint32_t TFolderDeletions::Delete(const QString& path) {
  if (const std::uint32_t code = m_disk.Remove(path)) return code;
  Forget(path);
  return 0;
}

void TFolderDeletions::Forget(const QString& path) {
  const qsizetype slash = path.lastIndexOf(u'/');
  const QString folder = slash < 0 ? QStringLiteral(".") : path.left(slash > 0 ? slash : 1);
  if (folder != m_folder) {
    Flush();
    m_folder = folder;
  }
  m_names.append(EncodeFileName(path.mid(slash + 1)));
}

void TFolderDeletions::Flush() {
  if (m_names.isEmpty()) return;
  // The folder's own key, as the store knows the files in it: its canonical path.
  const QByteArray key = ArchiveKey(m_folder, true);
  if (!key.isEmpty()) ArchiveStore()->Forget(key, m_names, {});
  m_names.clear();
}
