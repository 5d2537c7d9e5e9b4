#pragma once
// Small files kept in one private folder (definitions, state, unit files), reached
// without following symbolic links: the folder is opened once with O_NOFOLLOW and
// every file is opened relative to it with O_NOFOLLOW, so a link planted in the
// folder, or in place of it, is refused rather than followed. A file is replaced
// whole: a temporary file beside it is written, flushed and renamed over it.
// Errors are Windows error codes (platform/win_error.h); 1921 for a link.
// One thread at a time per object.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include "platform/file_descriptor.h"

class TFolderFiles final {
 public:
  TFolderFiles() = default;
  // Opens folder (which must exist and be no link). 0 or the error code.
  int Open(const QString& folder);
  bool IsOpen() const { return m_dir.Valid(); }

  // 0 and the bytes; 2 when the file does not exist; 1921 for a link.
  int Read(const QString& name, QByteArray& bytes) const;
  // Writes bytes as the whole new file name with the given mode. 0 or the code.
  int Write(const QString& name, const QByteArray& bytes, unsigned mode) const;
  // 0, or 2 when there is no such file, or the code.
  int Remove(const QString& name) const;
  // The names of the regular files (no links) whose names end with suffix.
  QStringList List(const QString& suffix) const;

 private:
  TFileDescriptor m_dir;
};
