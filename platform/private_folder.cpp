/*
 * Makes folders private and picks the base for temporary files. MakePrivateFolder creates missing
 * parents from the top down and leaves the last folder to MakeOne, which creates or tightens it;
 * PrivateTempBase tries the runtime folder first and falls back to the cache folder.
 */
#include "platform/private_folder.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>

#include "platform/file_name_codec.h"

namespace {

bool IsOwnFolder(const QByteArray& path, struct stat& st) {
  // lstat does not follow a link, so a link to a folder fails S_ISDIR.
  return ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid();
}

bool MakeOne(const QByteArray& path) {
  // Creating comes first and the check only after EEXIST, so no gap lies between a check and the
  // creation.
  if (::mkdir(path.constData(), 0700) == 0) return true;
  if (errno != EEXIST) return false;
  struct stat st {};
  if (!IsOwnFolder(path, st)) return false;
  // A mode of 0755 has 055 left under the mask 077 and is changed to 0700; 0700 needs no chmod.
  return (st.st_mode & 077) == 0 || ::chmod(path.constData(), st.st_mode & 0700) == 0;
}

QString WithSlash(QString path) {
  if (!path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
  return path;
}

}  // namespace

bool MakePrivateFolder(const QString& path) {
  QByteArray bytes = EncodeFileName(path);
  while (bytes.size() > 1 && bytes.endsWith('/')) bytes.chop(1);
  if (bytes.isEmpty()) return false;
  // Missing parents are created private as well; existing ones are left as they are.
  for (qsizetype slash = bytes.indexOf('/', 1); slash > 0; slash = bytes.indexOf('/', slash + 1)) {
    // For "/a/b/c" the loop visits "/a" and "/a/b"; the search starts at index 1 to pass over the
    // root.
    const QByteArray parent = bytes.left(slash);
    struct stat st {};
    if (::stat(parent.constData(), &st) == 0) continue;
    // EEXIST here means that something took the name since the stat.
    if (::mkdir(parent.constData(), 0700) != 0 && errno != EEXIST) return false;
  }
  return MakeOne(bytes);
}

QString PrivateTempBase() {
  const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty()) {
    struct stat st {};
    if (IsOwnFolder(runtime, st) && (st.st_mode & 077) == 0)
      return WithSlash(DecodeFileName(runtime));
  }
  QByteArray cache = qgetenv("XDG_CACHE_HOME");
  // A relative cache path would depend on the working folder, so it is ignored like an unset one.
  if (cache.isEmpty() || !cache.startsWith('/')) {
    const QByteArray home = qgetenv("HOME");
    if (home.isEmpty()) return QString();
    cache = home + "/.cache";
  }
  const QString folder = DecodeFileName(cache);
  struct stat st {};
  if (::lstat(cache.constData(), &st) == 0) {
    if (!S_ISDIR(st.st_mode)) return QString();
    return WithSlash(folder);
  }
  return MakePrivateFolder(folder) ? WithSlash(folder) : QString();
}
