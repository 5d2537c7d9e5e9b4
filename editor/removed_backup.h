#pragma once
// Where the backup of a source folder lies, and whether the editor may delete it when
// the folder leaves the task. The folder is placed as a run places it
// (MakeDestinationPath of foundation/volume_paths.h). Deleting is allowed only for a
// folder strictly below the destination, written as an absolute path without "." or
// ".." components, that is neither a file-system root nor the user's home folder; on
// an FTP server the part below the destination folder must not be empty either. Pure;
// any thread.
#include <QString>

class TBackupTask;

// The backup folder of the source folder source (its expanded path) below dest, by the
// task's layout and drive identifier.
QString BackupFolderOf(const TBackupTask& task, const QString& dest, const QString& source);

// True when folder may be deleted as the backup of a source below dest; home is the
// user's home folder.
bool BackupFolderDeletable(const QString& folder, const QString& dest, const QString& home);

// For an FTP destination: the remote folder below dest ("/" paths on the server), or
// an empty text when it is not strictly below dest or holds "." or "..".
QString RemoteRelativeBackupFolder(const QString& folder, const QString& dest);
