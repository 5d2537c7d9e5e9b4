#include "platform/file_mode.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/file_name_codec.h"

mode_t CopiedMode(mode_t sourceMode, bool ownerKept) {
  const mode_t kept = ownerKept ? (S_ISUID | S_ISGID) : 0;
  return sourceMode & (S_IRWXU | S_IRWXG | S_IRWXO | S_ISVTX | kept);
}

int KeepModeOfOpenFile(int fd, mode_t sourceMode) {
  return ::fchmod(fd, CopiedMode(sourceMode, false)) == 0 ? 0 : errno;
}

int KeepFolderMode(const QString& source, const QString& dest) {
  struct stat st {};
  if (::stat(EncodeFileName(source).constData(), &st) != 0) return errno;
  return ::chmod(EncodeFileName(dest).constData(), CopiedMode(st.st_mode, false)) == 0 ? 0 : errno;
}
