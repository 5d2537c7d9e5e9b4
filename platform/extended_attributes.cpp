/*
 * Lists the names of a file's extended attributes, keeps those of the "user." namespace and asks
 * for the size of each value without reading it. Errors of the listing itself end the call with a
 * Windows code.
 */
#include "platform/extended_attributes.h"

#include <errno.h>
#include <sys/xattr.h>

#include <QByteArray>
#include <QFile>

#include "platform/file_name_codec.h"
#include "platform/win_error.h"

namespace {

int WindowsCodeOf(int error) {
  return error == ENOTSUP ? static_cast<int>(kErrorNotSupported)
                          : static_cast<int>(WinErrorFromErrno(error));
}

}  // namespace

int ListUserAttributes(const QString& path, QList<TUserAttribute>& attributes) {
  const QByteArray file = EncodeFileName(path);
  QByteArray names;
  for (;;) {
    const ssize_t needed = ::listxattr(file.constData(), nullptr, 0);
    if (needed < 0) return WindowsCodeOf(errno);
    names.resize(needed);
    // With size 0 the call would only report the length again, so an empty list is not asked for
    // twice.
    const ssize_t got = needed ? ::listxattr(file.constData(), names.data(), names.size()) : 0;
    if (got >= 0) {
      names.truncate(got);
      break;
    }
    if (errno != ERANGE) return WindowsCodeOf(errno);  // grew meanwhile: ask again
  }
  static const QByteArray kPrefix("user.");
  // Each name ends with a zero byte, so the split leaves an empty last piece, which the prefix
  // check drops.
  for (const QByteArray& name : names.split('\0')) {
    if (!name.startsWith(kPrefix)) continue;
    const ssize_t size = ::getxattr(file.constData(), name.constData(), nullptr, 0);
    if (size < 0) continue;  // removed meanwhile
    // Appends only: entries the caller's list already holds stay.
    attributes.append({QString::fromUtf8(name.mid(kPrefix.size())), static_cast<qint64>(size)});
  }
  return 0;
}
