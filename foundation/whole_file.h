#pragma once
// Reading and replacing whole files (settings files, task files). A file is replaced
// so that a crash or a failed write never leaves it truncated: the new contents go
// to a temporary file in the same folder, which is flushed to disk and then renamed
// over the old file. Paths cross to bytes through the lossless file-name codec.
// Any thread may call these routines.
#include <QByteArray>
#include <QString>

// Reads the whole file into bytes. Returns false, with bytes empty, when the file does
// not exist (or its folder does not). Throws EFOpenError when it exists but cannot be
// opened or read (no access, a folder).
bool ReadWholeFile(const QString& fileName, QByteArray& bytes);

// Who may read a file that WriteFileAtomic creates.
enum class TNewFileAccess : unsigned char {
  nfUmask = 0,      // 0666 less the process's umask
  nfOwnerOnly = 1,  // 0600, for files that may hold stored passwords
};

// Writes bytes as the new contents of fileName (a symbolic link is followed and its
// target replaced). An existing file keeps its permissions and, where the process
// may set them, its owner and group; a new one gets the given access.
// Throws EFCreateError when the file is read-only or the temporary file cannot be
// created (missing folder, no access), and EWriteError ("Stream write error") when
// writing, flushing or renaming fails; the old file is then left unchanged and the
// temporary file removed.
void WriteFileAtomic(const QString& fileName, const QByteArray& bytes,
                     TNewFileAccess access = TNewFileAccess::nfUmask);
