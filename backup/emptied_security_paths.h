#pragma once
// When the synchronisation of a destination folder removes what its deletions leave
// empty inside the backup security folders. The same on a local disk and on an FTP
// server: only a run whose deletions take the files' security copies with them
// (backup copies kept in security folders, no synchronisation copies) empties them,
// a folder that is itself a security folder is never looked into, and a stopped run
// leaves everything as it is.
#include <QString>

class TBackupTask;

// True when the paths inside the security folders of the destination folder destDir
// that are empty after its synchronisation go. Pure.
bool RemovesEmptiedSecurityPaths(const TBackupTask& t, const QString& destDir, bool stopped);
