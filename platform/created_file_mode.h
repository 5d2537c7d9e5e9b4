#pragma once
// The permission bits a new file gets when it is created with 0666 in a folder: the
// umask of the process takes bits away, unless the folder has a default access list,
// which then decides instead. A copy whose wanted bits are exactly those needs no
// change of mode after it is created.
//
// TCreatedModeAnswer asks the disk once per folder (the folder of each file of a
// listing is asked about again and again) and the process's umask once. It belongs to one thread.
#include <sys/types.h>

#include <QString>

// The umask of the process, read from the kernel's status of the process without
// changing it (the usual way, setting it and setting it back, would let a file that
// another thread creates meanwhile take the wrong bits); -1 when it cannot be read.
int ReadProcessUmask();

// Whether files created in folder take their asked mode less the umask: the file
// system keeps access lists (and so permission bits) and the folder has no default
// one. False when that is not known (a file system without them, a folder that
// cannot be asked).
bool FolderTakesUmask(const QString& folder);

// The mode a file created with 0666 gets in a folder: 0666 less umask when the folder
// takes it, 0 (unknown) otherwise or when umask is -1.
mode_t CreatedFileMode(int umask, bool folderTakesUmask);

class TCreatedModeAnswer final {
 public:
  // CreatedFileMode for folder, the disk asked only when folder is not the folder of
  // the last call (folder is copied only then), the umask once.
  mode_t ModeIn(QStringView folder);

 private:
  QString m_folder;
  bool m_asked = false;
  mode_t m_mode = 0;
  bool m_umaskRead = false;
  int m_umask = -1;
};
