/*
 * Keeps the last top and folder asked for with the resulting code and open handle, so that Hold
 * walks again only when one of the two paths changes or after Release.
 */
#include "platform/held_folder.h"

#include <fcntl.h>

#include "platform/folder_making.h"
#include "platform/win_error.h"

std::uint32_t THeldFolder::Hold(const QString& top, const QString& folder) {
  // Failures are remembered too: after a refusal, the folder's further files get the same code
  // without another walk.
  if (!m_path.isNull() && top == m_top && folder == m_path) return m_code;
  auto held = std::make_shared<TFolderHandle>();
  m_top = top;
  m_path = folder;
  m_code = MakeFolderBelow(top, folder, *held);
  m_folder = m_code == 0 ? std::move(held) : nullptr;
  return m_code;
}

void THeldFolder::Release() {
  m_folder.reset();
  m_top = QString();
  m_path = QString();
  m_code = 0;
}

std::uint32_t THeldFolder::OpenSubFolder(const QString& path, TFileDescriptor& fd) const {
  const QByteArray name = m_folder ? NameInFolder(*m_folder, path) : QByteArray();
  if (name.isEmpty()) return kErrorPathNotFound;
  return m_folder->OpenFile(name, O_RDONLY | O_DIRECTORY, 0, fd);
}
