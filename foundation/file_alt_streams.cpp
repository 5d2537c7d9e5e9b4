#include "foundation/file_alt_streams.h"

#include <sys/xattr.h>

#include <QFileInfo>
#include <cerrno>

#include "platform/file_name_codec.h"

bool KeepsAltStreams(const QString& folder) {
  if (folder.isEmpty() || !folder.startsWith(u'/')) return false;
  QString path = folder;
  while (!QFileInfo::exists(path) && path != QLatin1String("/")) path = QFileInfo(path).path();
  // Reading an attribute that is not there tells "none here" (ENODATA) from "no such
  // attributes on this file system" (ENOTSUP).
  const QByteArray name = EncodeFileName(path);
  if (::getxattr(name.constData(), "user.korvane.probe", nullptr, 0) >= 0) return true;
  return errno == ENODATA;
}
