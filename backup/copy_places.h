#pragma once
// Where a backup puts the copy of each source file and what it looks for there: the
// folder of a source entry by the task's layout, the folders below it, the copy's name
// and form, and what an existing copy holds. The run and the preview of what a run
// would copy (copy_forecast.h) both go by these, so that the two find the same copy.
#include <QString>
#include <cstdint>
#include <optional>

#include "backup/copy_decision.h"
#include "foundation/task_placeholders.h"
#include "task/backup_task.h"

// The destination text of a direct run in the mode modeIndex, its placeholders
// replaced: the volume label of the first source, the task's backup counter, the date.
QString RunDestinationText(const TBackupTask& t, int modeIndex, const TNameContext& context);

// The two parts of a source folder that the layouts keep at the destination: root
// (the volume's mount point, or for the drive layouts the volume's label when the
// entry names its medium by label) and relPath (the folder below it, empty for the
// root itself). mountPoint is the labelled medium's mount point, empty for a source
// named by its path.
void SourceDestParts(const TBackupTask& t, const TExtensionList& entry, const QString& resolved,
                     const QString& mountPoint, QString& relPath, QString& root);

// The destination folder of a source folder below base by the task's layout:
// separate files below the drive folder (0, 6), below the folder's path (1, 7), all
// in base (2), below the folder's last name (3). No trailing "/".
QString EntryDestFolder(const TBackupTask& t, const QString& base, const QString& relPath,
                        const QString& root);

// Whether the source folder path of the entry at index lies in the folder of an entry
// before it: a run that clears the destinations of its entries leaves the destination
// of such a folder as it is, since the walk of the outer one has just filled it.
bool NestedInEarlierEntry(const TBackupTask& t, const QString& path, int index);

// The destination folder of the subfolder subDir (relative to the entry) whose entry
// is backed up into dest: the names below the entry take the task's name case.
QString SubfolderDest(const TBackupTask& t, const QString& dest, const QString& subDir);

// The name of a file's copy: the task's name case and, when asked, invalid characters
// replaced.
QString DestFileName(const TBackupTask& t, const QString& sourceName);

// The form of the copy of a file of type (FileTypeOf) under the task's compression,
// with encrypted whether the run encrypts its copies.
TCopyForm CopyFormOf(const TBackupTask& t, const QString& type, bool encrypted);
// The copy's extension: ".zip", ".gze", ".gz", ".enc" or none for a plain copy.
QString CopyExtension(const TBackupTask& t, TCopyForm form);

// The size of the data before compression or encryption that a destination copy
// holds; -1 when it cannot be read from the copy.
std::int64_t StoredSize(const QString& path, bool compressed, bool asZip, bool encrypted,
                        std::int64_t destSize);
// Whether the entry of a zip copy is encrypted; nullopt when its header cannot be read.
std::optional<bool> ZipCopyEncrypted(const QString& path);
