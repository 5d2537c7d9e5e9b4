/*
 * Works on plain file names relative to one directory descriptor, m_dir, so the folder's path is
 * looked up once and not again for each file. Open must succeed before the other calls. Those that
 * return a code translate errno right after the failing call, before another call can change it.
 * List returns no code: a folder that cannot be listed looks the same as one without matches.
 */
#include "platform/folder_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QRandomGenerator>
#include <cerrno>

#include "platform/file_name_codec.h"
#include "platform/win_error.h"

int TFolderFiles::Open(const QString& folder) {
  m_dir.Reset(
      ::open(EncodeFileName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  return m_dir.Valid() ? 0 : static_cast<int>(LastWinError(TErrnoSite::kFolder));
}

int TFolderFiles::Read(const QString& name, QByteArray& bytes) const {
  bytes.clear();
  TFileDescriptor fd(
      ::openat(m_dir.Get(), EncodeFileName(name).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd.Valid()) return static_cast<int>(LastWinError());
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    // bytes keeps what was read before the error, so only a result of 0 means the whole file.
    if (n < 0) return static_cast<int>(LastWinError());
    if (n == 0) return 0;
    bytes.append(buffer, n);
  }
}

int TFolderFiles::Write(const QString& name, const QByteArray& bytes, unsigned mode) const {
  const QByteArray target = EncodeFileName(name);
  const QByteArray temp =
      "." + target + ".tmp" + QByteArray::number(QRandomGenerator::global()->generate(), 16);
  // O_EXCL makes a clash with an existing temporary name an error instead of writing into that
  // file.
  TFileDescriptor fd(::openat(m_dir.Get(), temp.constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                              static_cast<mode_t>(mode)));
  if (!fd.Valid()) return static_cast<int>(LastWinError());
  qsizetype done = 0;
  int error = 0;
  while (done < bytes.size() && error == 0) {
    const ssize_t n =
        ::write(fd.Get(), bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0)
      error = static_cast<int>(LastWinError());
    else
      done += n;
  }
  // The umask may have narrowed the mode at creation (0666 under 022 becomes 0644), so it is set
  // again. The data are flushed before the rename, so that after a crash the name does not stand
  // for unwritten data.
  if (error == 0 && (::fchmod(fd.Get(), static_cast<mode_t>(mode)) != 0 || ::fsync(fd.Get()) != 0))
    error = static_cast<int>(LastWinError());
  if (error == 0 && fd.Close() != 0) error = static_cast<int>(WinErrorFromErrno(EIO));
  if (error == 0 && ::renameat(m_dir.Get(), temp.constData(), m_dir.Get(), target.constData()) != 0)
    error = static_cast<int>(LastWinError());
  // error was taken before this call, so a failing unlink cannot hide the first cause.
  if (error != 0) ::unlinkat(m_dir.Get(), temp.constData(), 0);
  return error;
}

int TFolderFiles::Remove(const QString& name) const {
  if (::unlinkat(m_dir.Get(), EncodeFileName(name).constData(), 0) == 0) return 0;
  return static_cast<int>(LastWinError());
}

QStringList TFolderFiles::List(const QString& suffix) const {
  QStringList names;
  // closedir closes the descriptor it works on, so it gets a duplicate and m_dir stays open. Both
  // share one read position: without the rewind a second List would start at the end.
  const int dupFd = ::fcntl(m_dir.Get(), F_DUPFD_CLOEXEC, 0);
  if (dupFd < 0) return names;
  DIR* dir = ::fdopendir(dupFd);
  if (!dir) {
    ::close(dupFd);
    return names;
  }
  ::rewinddir(dir);
  while (const dirent* entry = ::readdir(dir)) {
    struct stat st {};
    if (::fstatat(m_dir.Get(), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(st.st_mode))
      continue;
    const QString name = DecodeFileName(QByteArray(entry->d_name));
    // The leading dot also marks the temporary files of Write, so one left behind is not listed.
    if (name.endsWith(suffix) && !name.startsWith(u'.')) names << name;
  }
  ::closedir(dir);
  names.sort();
  return names;
}
