#pragma once
// A text file that one writer appends to while other processes may try the same:
// logs that several runs of the program share. The writer holds a write lock
// (an open-file-description lock over the whole file) for as long as the file is
// open, so that a second writer can see that the file is in use and pick another
// name instead of mixing its lines into it. The kernel drops the lock when the
// writer ends in any way.
//
// Writes go straight to the file (no buffer of ours), so every line written is in
// the file even when the program is killed. One object per thread.
#include <QByteArray>
#include <QString>

#include "platform/file_descriptor.h"

class TLockedAppendFile final {
 public:
  TLockedAppendFile() = default;
  ~TLockedAppendFile();
  TLockedAppendFile(const TLockedAppendFile&) = delete;
  TLockedAppendFile& operator=(const TLockedAppendFile&) = delete;

  // Opens path for appending and locks it. With create a missing file is created
  // (permissions 0666 less the umask); without, a missing file is an error. Returns
  // 0, or a Windows error code: 33 when another writer holds the file, 2 when it is
  // missing, else the failing call's code. A held file is closed first.
  int open(const QString& path, bool create);

  // Appends bytes; false when not everything could be written.
  bool write(const QByteArray& bytes);
  // Asks the system to put the file's data on the disk.
  bool sync();
  // Closes the file and drops the lock; nothing when none is open.
  void close();
  bool isOpen() const { return m_fd.Valid(); }

 private:
  TFileDescriptor m_fd;
};

// True when path can be opened for writing and no other writer holds a lock on any
// part of it; false when it is missing, cannot be opened for writing or is held.
bool CanOpenUnshared(const QString& path);
