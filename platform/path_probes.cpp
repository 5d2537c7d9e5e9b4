/*
 * Wraps single system calls, encoding each path first and handing back errno or a plain answer; no
 * state is kept between calls.
 */
#include "platform/path_probes.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_descriptor.h"
#include "platform/file_name_codec.h"

int MakeFolder(const QString& path) {
  return ::mkdir(EncodeFileName(path).constData(), 0777) == 0 ? 0 : errno;
}

int RemoveEmptyFolder(const QString& path) {
  return ::rmdir(EncodeFileName(path).constData()) == 0 ? 0 : errno;
}

int CreateAndRemoveFile(const QString& path) {
  const QByteArray name = EncodeFileName(path);
  const TFileDescriptor fd(::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (!fd) return errno;
  ::unlink(name.constData());
  return 0;
}

bool MayChangeFolder(const QString& path) {
  // Adding or removing an entry needs write and search permission on the folder together.
  return ::access(EncodeFileName(path).constData(), W_OK | X_OK) == 0;
}

QByteArray OwnExecutablePath() {
  QByteArray self(PATH_MAX, Qt::Uninitialized);
  const ssize_t n = ::readlink("/proc/self/exe", self.data(), self.size());
  // readlink cuts a long path silently, so a completely filled buffer counts as failure.
  if (n <= 0 || n >= self.size()) return QByteArray();
  return self.left(n);
}
