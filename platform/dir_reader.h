#pragma once
// Listing of one folder through file descriptors: the folder is opened once and its
// entries are read with readdir and examined with statx relative to the folder's
// descriptor, so that a walk never re-resolves a path that may have changed under
// it and never follows a link it was not asked to follow. Names pass through the
// lossless codec (platform/file_name_codec.h).
//
// A TDirReader belongs to one thread at a time. Copying is not allowed.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <QByteArray>
#include <QString>

struct TDirEntry {
  QString name;                     // the entry's name as text
  QByteArray rawName;               // the entry's name as the file system holds it
  unsigned char type = DT_UNKNOWN;  // the kind readdir reports (DT_UNKNOWN: look it up)
};

class TDirReader final {
 public:
  TDirReader() = default;
  ~TDirReader();
  TDirReader(const TDirReader&) = delete;
  TDirReader& operator=(const TDirReader&) = delete;

  // Opens the folder at path. Without followLink a path that is a symbolic link is
  // refused (ELOOP or ENOTDIR). Returns 0 or the errno value.
  int Open(const QString& path, bool followLink = true);
  // Opens the sub-folder rawName of the folder dirFd, never following a link there.
  // Returns 0 or the errno value.
  int OpenAt(int dirFd, const QByteArray& rawName);

  // The next entry other than "." and ".."; false at the end of the folder or on a
  // read error (Error() then gives the errno value).
  bool Next(TDirEntry& entry);
  int Error() const { return m_error; }

  // statx of an entry of this folder (links not followed unless asked). 0 or errno.
  int Stat(const QByteArray& rawName, struct statx& st, bool followLink = false) const;

  // The open folder's descriptor (-1 when not open); it stays owned by the reader.
  int Fd() const;

 private:
  void Close();
  int Adopt(int fd);

  DIR* m_dir = nullptr;
  int m_error = 0;
};

// statx of a path (links followed unless asked otherwise), asking for the basic
// fields and the birth time. Returns 0 or the errno value.
int StatPath(const QString& path, bool followLink, struct statx& st);
// The same for the entry rawName of the folder open at dirFd, as TDirReader::Stat.
int StatAt(int dirFd, const QByteArray& rawName, struct statx& st, bool followLink = false);
