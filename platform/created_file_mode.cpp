#include "platform/created_file_mode.h"

#include <sys/xattr.h>

#include <QFile>
#include <cerrno>

#include "platform/file_name_codec.h"

int ReadProcessUmask() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  const QByteArray text = status.readAll();
  const qsizetype at = text.indexOf("\nUmask:");
  if (at < 0) return -1;
  const qsizetype end = text.indexOf('\n', at + 1);
  bool ok = false;
  const int mask = text.mid(at + 7, end < 0 ? -1 : end - at - 7).trimmed().toInt(&ok, 8);
  return ok && mask >= 0 && mask <= 0777 ? mask : -1;
}

bool FolderTakesUmask(const QString& folder) {
  // No data: the file system keeps access lists and the folder has no default one. A
  // file system without them (ENOTSUP) may have no permission bits either.
  return ::getxattr(EncodeFileName(folder).constData(), "system.posix_acl_default", nullptr, 0) <
             0 &&
         errno == ENODATA;
}

mode_t CreatedFileMode(int umask, bool folderTakesUmask) {
  if (umask < 0 || !folderTakesUmask) return 0;
  return static_cast<mode_t>(0666 & ~umask);
}

mode_t TCreatedModeAnswer::ModeIn(QStringView folder) {
  if (!m_asked || folder != m_folder) {
    m_folder = folder.toString();
    const bool takes = FolderTakesUmask(m_folder);
    // The umask belongs to the process and nothing here changes it: read once.
    if (takes && !m_umaskRead) {
      m_umask = ReadProcessUmask();
      m_umaskRead = true;
    }
    m_mode = CreatedFileMode(takes ? m_umask : -1, takes);
    m_asked = true;
  }
  return m_mode;
}
