/*
 * Mounts and unmounts SMB shares by running helper programs. Mount checks the request, writes user
 * and password to a credentials file, runs mount.cifs with that file's path, removes the file and
 * translates the outcome into a Windows code. The order matters: nothing is written before the
 * checks pass, and the file goes before the result is looked at, so each outcome of the helper
 * leaves none behind.
 */
#include "platform/share_mounter.h"

#include <unistd.h>

#include <cstdlib>

#include "platform/child_process.h"
#include "platform/file_descriptor.h"
#include "platform/file_name_codec.h"
#include "platform/platform_logging.h"
#include "platform/private_folder.h"
#include "platform/win_error.h"

namespace {

// A value that would break the line-based credentials file.
bool UnsafeCredential(const QString& s) {
  // The file holds one "key=value" per line, so a line break inside a value would begin another
  // entry.
  return s.contains(u'\n') || s.contains(u'\r') || s.contains(QChar(0));
}

// Writes a credentials file (mode 0600, created exclusively) and returns its path;
// empty on failure.
QByteArray WriteCredentialsFile(const TShareMountRequest& request) {
  const QString base = PrivateTempBase();
  // PrivateTempBase may return an existing cache folder whatever its mode; MakePrivateFolder
  // tightens it, or refuses it when another user owns it.
  if (base.isEmpty() || !MakePrivateFolder(base)) return {};
  QByteArray path = EncodeFileName(base) + "korvane-share-XXXXXX";
  // mkstemp replaces the X's inside path itself, so from here on path holds the real name for the
  // unlink and the return value.
  TFileDescriptor fd(::mkstemp(path.data()));  // O_EXCL, mode 0600
  if (!fd) return {};
  QString user = request.user;
  QString domain;
  if (const qsizetype slash = user.indexOf(u'\\'); slash >= 0) {
    domain = user.left(slash);
    user = user.mid(slash + 1);
  }
  QByteArray content =
      "username=" + user.toUtf8() + "\npassword=" + request.password.toUtf8() + "\n";
  if (!domain.isEmpty()) content += "domain=" + domain.toUtf8() + "\n";
  bool ok = true;
  // write may take only part of the bytes, so the loop goes on from done; a result of 0 or less
  // ends it as a failure.
  for (qsizetype done = 0; ok && done < content.size();) {
    const ssize_t n = ::write(fd.Get(), content.constData() + done, content.size() - done);
    ok = n > 0;
    done += n > 0 ? n : 0;
  }
  content.fill('\0');
  fd.Close();
  if (!ok) {
    ::unlink(path.constData());
    return {};
  }
  return path;
}

// The exit code alone does not tell the reasons apart, so the helper's output is searched, in
// lower case to match any capitals. Output that fits none of the phrases counts as an unreachable
// share.
std::uint32_t MountFailureCode(const QByteArray& output) {
  const QByteArray text = output.toLower();
  if (text.contains("permission denied") || text.contains("logon failure") ||
      text.contains("access denied"))
    return kErrorLogonFailure;
  if (text.contains("busy")) return kErrorAlreadyAssigned;
  return kErrorBadNetPath;
}

}  // namespace

bool TCifsShareMounter::CanMount() const { return ::geteuid() == 0; }

std::uint32_t TCifsShareMounter::Mount(const TShareMountRequest& request) {
  if (UnsafeCredential(request.user) || UnsafeCredential(request.password))
    return kErrorInvalidParameter;
  // The share is passed as it is; it starts with "//", so it is never taken as an option.
  if (!request.share.startsWith(QLatin1String("//"))) return kErrorBadNetPath;

  const QByteArray credentials = WriteCredentialsFile(request);
  if (credentials.isEmpty()) return kErrorAccessDenied;
  // Arguments go as a list with the credentials file's path, so the password itself is not among
  // them.
  const TChildResult result = RunChildProcess(
      "mount.cifs", {EncodeFileName(request.share), EncodeFileName(request.mountPoint), "-o",
                     "credentials=" + credentials});
  ::unlink(credentials.constData());

  // Not started means the helper gave no exit code to judge, so this is answered before exitCode
  // is read.
  if (!result.started) {
    qCWarning(lcPlatform) << "mount.cifs could not be started";
    return kErrorNotSupported;
  }
  if (result.exitCode == 0) return kErrorSuccess;
  qCWarning(lcPlatform) << "mount.cifs failed:" << result.exitCode << result.output.trimmed();
  return MountFailureCode(result.output);
}

std::uint32_t TCifsShareMounter::Unmount(const QString& mountPoint) {
  const TChildResult result = RunChildProcess("umount", {EncodeFileName(mountPoint)});
  if (!result.started) return kErrorNotSupported;
  return result.exitCode == 0 ? kErrorSuccess : kErrorNotConnected;
}

IShareMounter& DefaultShareMounter() {
  // Built on the first call and shared by all callers; the language makes this initialisation
  // happen once even with several threads.
  static TCifsShareMounter mounter;
  return mounter;
}
