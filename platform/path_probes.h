#pragma once
// Single steps on single paths that code above platform/ takes outside a disk seam:
// the probes of a share's write access and of a snapshot root, the folder a mount
// needs, and the path of the running program. Paths go through the name codec
// (platform/file_name_codec.h). Thread-safe; nothing throws.
#include <QByteArray>
#include <QString>

// Creates the one folder path (its parent must exist) with 0777 less the umask; 0 or
// the errno value (EEXIST when something has the name).
int MakeFolder(const QString& path);
// Removes the empty folder path; 0 or the errno value.
int RemoveEmptyFolder(const QString& path);
// Creates path as a new file of mode 0600 (never an existing one) and removes it
// again: 0 when that worked, else the errno value (EEXIST when the name is taken).
int CreateAndRemoveFile(const QString& path);
// Whether this process may create and remove entries in the folder path.
bool MayChangeFolder(const QString& path);
// The path of the running program's executable as the kernel names it; empty when
// it cannot be read.
QByteArray OwnExecutablePath();
