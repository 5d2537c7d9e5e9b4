#pragma once
// The one walk by which Korvane reaches a folder it creates, replaces or deletes files
// in, and the calls on the names in such a folder.
//
// A run names a top folder (a destination, the clean-up folder, a restore target): a
// path the user chose, opened as it stands, its links followed. Everything below it is
// reached from the top's descriptor one component at a time with O_NOFOLLOW and
// O_DIRECTORY, so that a component that is a link (planted before the run, or swapped
// in for a folder since the run scanned it) is refused, never followed; and a file is
// opened, created, named, renamed or removed by its name in the folder's descriptor
// (openat, linkat, renameat2, unlinkat), never by a path looked up again, and never
// through a link in the name's place: a new file is created O_EXCL | O_NOFOLLOW or
// unnamed (O_TMPFILE, then linkat). A folder renamed while it is held is still the one
// meant.
//
// Results are Windows error codes (platform/win_error.h); a link met where a folder or
// a new file was to be is kErrorCantResolveFileName (1921), which no caller takes for a
// missing name. A handle is used by one thread at a time; the descriptor is its own.
#include <QByteArray>
#include <QString>
#include <cstdint>

#include "platform/file_descriptor.h"

struct statx;

// A folder held open: Path is the path it was reached by, Fd its descriptor (none in a
// handle made by a test disk that keeps none: callers then go by path).
struct TFolderHandle {
  QString Path;
  TFileDescriptor Fd;

  // The top folder path, its links followed. 0 or the error code.
  static std::uint32_t OpenTop(const QString& path, TFolderHandle& out);
  // The folder path at or below the top folder top, reached as said above. A path that
  // does not lie in top is opened as a top of its own. 0 or the error code.
  static std::uint32_t OpenBelow(const QString& top, const QString& path, TFolderHandle& out);
  // The subfolder name (one component), not followed when it is a link.
  std::uint32_t OpenSub(const QByteArray& name, TFolderHandle& out) const;

  // Opens the file name with the open(2) flags, O_NOFOLLOW and O_CLOEXEC added: a link
  // in its place is refused. With O_CREAT, O_EXCL is added too, so that only a new file
  // is created (80 when the name exists, 1921 when it is a link).
  std::uint32_t OpenFile(const QByteArray& name, int flags, int mode, TFileDescriptor& fd) const;
  // A new file without a name for writing; it vanishes when closed unless Link names it.
  std::uint32_t CreateUnnamed(TFileDescriptor& fd) const;
  // A new, empty file for writing with a name of its own (BesideFileName), for data that
  // are to be renamed to another name in the folder: name tells it.
  std::uint32_t CreateBeside(TFileDescriptor& fd, QByteArray& name) const;
  // Gives the file of CreateUnnamed the name name (80 when it exists).
  std::uint32_t Link(int fd, const QByteArray& name) const;
  // Puts the file of CreateUnnamed in place of name in one step, replacing whatever has
  // the name (a link as a link).
  std::uint32_t LinkReplacing(int fd, const QByteArray& name) const;
  // Removes the name (a link as a link), a file's or with folder an empty folder's.
  std::uint32_t Remove(const QByteArray& name, bool folder = false) const;
  // Renames name to toName in the folder to; with replace an existing toName is
  // replaced atomically, else 80 then.
  std::uint32_t Rename(const QByteArray& name, const TFolderHandle& to, const QByteArray& toName,
                       bool replace) const;
  // Creates the folder name (0777 less the umask); 183 when the name exists.
  std::uint32_t MakeFolder(const QByteArray& name) const;
  // The status of the entry name, a link as a link; 0 or the errno value.
  int Status(const QByteArray& name, struct statx& st) const;
  // The path of the folder as the kernel sees it now (its links resolved); empty when
  // it cannot be told.
  QByteArray RealPath() const;
};

// The last component of path, as the file system is given it, when path lies directly
// in folder (folder.Path and one more name) and folder has a descriptor; else empty.
QByteArray NameInFolder(const TFolderHandle& folder, const QString& path);
// Whether path names an entry directly in folder (folder.Path and one more name).
bool LiesDirectlyIn(const TFolderHandle& folder, const QString& path);
