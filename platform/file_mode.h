#pragma once
// The permission bits that copies keep: a copy is never readable, writable or
// executable by more people than its source, an executable stays executable, and the
// set-user and set-group bits stay only where the owner stays too (a normal user's
// copy of a set-user file must not run with the rights of that user). Any thread.
#include <sys/types.h>

#include <QString>

// The bits a copy of a file or folder with sourceMode gets: read, write and execute of
// owner, group and others as the source has them and the sticky bit; set-user and
// set-group only with ownerKept.
mode_t CopiedMode(mode_t sourceMode, bool ownerKept);

// Gives the open file fd the bits of CopiedMode(sourceMode, false): a new copy takes
// them before its first byte is written. Returns 0 or the errno of the failure (a
// file system without permissions refuses).
int KeepModeOfOpenFile(int fd, mode_t sourceMode);

// Gives the folder dest the bits of CopiedMode of the folder source, owner not kept;
// called once the folder's files are written, since the folder may forbid writing.
// Returns 0 or the errno of the failure.
int KeepFolderMode(const QString& source, const QString& dest);
// The same for the folder open at destFd (any open mode, O_PATH too), not looked up
// again by name.
int KeepOpenFolderMode(const QString& source, int destFd);
