#include "platform/file_mode.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/file_descriptor.h"
#include "platform/file_name_codec.h"

mode_t CopiedMode(mode_t sourceMode, bool ownerKept) {
  const mode_t kept = ownerKept ? (S_ISUID | S_ISGID) : 0;
  return sourceMode & (S_IRWXU | S_IRWXG | S_IRWXO | S_ISVTX | kept);
}

int KeepModeOfOpenFile(int fd, mode_t sourceMode) {
  return ::fchmod(fd, CopiedMode(sourceMode, false)) == 0 ? 0 : errno;
}

int KeepFolderMode(const QString& source, const QString& dest) {
  // The folder itself, never a link put in its place; opened without read access,
  // which a folder of the restored mode may not give.
  const TFileDescriptor fd(
      ::open(EncodeFileName(dest).constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd) return errno;
  return KeepOpenFolderMode(source, fd.Get());
}

int KeepOpenFolderMode(const QString& source, int destFd) {
  struct stat st {};
  if (::stat(EncodeFileName(source).constData(), &st) != 0) return errno;
  // Through the descriptor's own entry, which takes a change of mode for any open mode.
  const QByteArray self = "/proc/self/fd/" + QByteArray::number(destFd);
  return ::chmod(self.constData(), CopiedMode(st.st_mode, false)) == 0 ? 0 : errno;
}
