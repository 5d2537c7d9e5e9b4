#include "platform/file_properties.h"

#include <acl/libacl.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <QByteArray>
#include <QList>

#include "platform/file_descriptor.h"
#include "platform/file_mode.h"
#include "platform/file_name_codec.h"
#include "platform/win_error.h"

namespace {

// The Windows code of the last failure, with the file-not-found code for a missing object.
std::uint32_t Fail() { return LastWinError(); }

// The path a descriptor opened with O_PATH can be changed through.
QByteArray SelfPath(int fd) { return "/proc/self/fd/" + QByteArray::number(fd); }

// Copies one kind of access-control list; a source without one of that kind removes
// the destination's default list.
std::uint32_t CopyAcl(const QByteArray& source, const QByteArray& dest, acl_type_t type,
                      mode_t sourceMode) {
  acl_t acl = acl_get_file(source.constData(), type);
  if (!acl) {
    // No lists on the source's file system: the permission bits say everything.
    return errno == ENOTSUP ? kErrorSuccess : Fail();
  }
  std::uint32_t result = kErrorSuccess;
  const bool basic =
      type == ACL_TYPE_ACCESS ? acl_equiv_mode(acl, nullptr) == 0 : acl_entries(acl) <= 0;
  if (type == ACL_TYPE_DEFAULT && acl_entries(acl) <= 0) {
    if (acl_delete_def_file(dest.constData()) != 0 && errno != ENOTSUP) result = Fail();
  } else if (acl_set_file(dest.constData(), type, acl) != 0) {
    // A destination without lists can still take a list that only restates the mode.
    if (errno == ENOTSUP && basic) {
      if (::chmod(dest.constData(), sourceMode & 07777) != 0) result = Fail();
    } else {
      result = Fail();
    }
  }
  acl_free(acl);
  return result;
}

}  // namespace

std::uint32_t CopyFilePermissions(const QString& source, const QString& dest) {
  const TFileDescriptor fd(
      ::open(EncodeFileName(dest).constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  if (!fd) return Fail();
  return CopyPermissionsToOpen(source, fd.Get());
}

std::uint32_t CopyPermissionsToOpen(const QString& source, int destFd) {
  const QByteArray src = EncodeFileName(source);
  struct stat st {};
  if (::stat(src.constData(), &st) != 0) return Fail();
  struct stat dst {};
  std::uint32_t result = ::fstat(destFd, &dst) == 0 ? kErrorSuccess : Fail();
  if (result == kErrorSuccess && !S_ISLNK(dst.st_mode)) {
    const QByteArray self = SelfPath(destFd);
    // The owner only where this process may give files away; the group likewise. The
    // set-user and set-group bits follow the owner.
    const bool ownerKept = ::chown(self.constData(), st.st_uid, st.st_gid) == 0;
    if (!ownerKept) (void)::chown(self.constData(), static_cast<uid_t>(-1), st.st_gid);
    if (::chmod(self.constData(), CopiedMode(st.st_mode, ownerKept)) != 0) result = Fail();
    if (result == kErrorSuccess) result = CopyAcl(src, self, ACL_TYPE_ACCESS, st.st_mode);
    if (result == kErrorSuccess && S_ISDIR(st.st_mode) && S_ISDIR(dst.st_mode))
      result = CopyAcl(src, self, ACL_TYPE_DEFAULT, st.st_mode);
  }
  return result;
}

std::uint32_t CopyAlternateStreams(const QString& source, const QString& dest) {
  const QByteArray src = EncodeFileName(source), dst = EncodeFileName(dest);
  QByteArray names;
  for (;;) {
    const ssize_t size = ::listxattr(src.constData(), nullptr, 0);
    if (size < 0) return errno == ENOTSUP ? kErrorCallNotImplemented : Fail();
    names.resize(size);
    const ssize_t got = ::listxattr(src.constData(), names.data(), names.size());
    if (got >= 0) {
      names.resize(got);
      break;
    }
    if (errno != ERANGE) return Fail();
  }
  for (const QByteArray& name : names.split('\0')) {
    if (!name.startsWith("user.")) continue;
    QByteArray value;
    for (;;) {
      const ssize_t size = ::getxattr(src.constData(), name.constData(), nullptr, 0);
      if (size < 0) return Fail();
      value.resize(size);
      const ssize_t got = ::getxattr(src.constData(), name.constData(), value.data(), value.size());
      if (got >= 0) {
        value.resize(got);
        break;
      }
      if (errno != ERANGE) return Fail();
    }
    if (::lsetxattr(dst.constData(), name.constData(), value.constData(), value.size(), 0) != 0)
      return Fail();
  }
  return kErrorSuccess;
}
