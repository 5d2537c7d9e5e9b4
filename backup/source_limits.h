#pragma once
// What a source folder's file system cannot give that the task asks to copy: the
// warnings a run writes before it backs the folder up. Only a copy of each file onto
// a local or network destination carries a file's streams and permissions; an
// archive or a server takes neither, so no warning is due there. Pure; any thread.
#include <QStringList>

#include "foundation/settings_types.h"

class TBackupTask;

// The warning texts (without their "  *** " mark) for a source folder on the file
// system source, in the order the run logs them; empty when none is due. ftp: the
// destination is an FTP server.
QStringList SourceLimitWarnings(const TBackupTask& task, bool ftp, TFileSystem source);
