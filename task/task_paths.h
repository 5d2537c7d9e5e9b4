#pragma once
// Paths of a task that no run may use. A text holding the character U+0000 names no
// file (a system call would take it only up to there and reach another folder:
// platform/file_name_codec.h), and a folder that is not absolute would be found below
// whatever folder the program happened to be started in: a backup would read or write
// there, a clean-up delete there. A run refuses such a task as an invalid
// configuration and names the key. Pure; any thread.
#include <QList>
#include <QString>

class TBackupTask;

// True when a run may use path as a folder of its own: it names a file and is
// absolute ("/..." or "//server/share/...") or in the volume-label form
// (foundation/volume_paths.h). The path is judged as the run will use it, with its
// placeholders already expanded where the run expands them.
bool IsUsableRunPath(const QString& path);

// The reason line of a task refused for the path in key: "Invalid path in the key ...".
QString InvalidPathKeyText(const QString& key);

// The key of the first of the folders (key and path as the run will use it) that no
// run may use; an empty path is left to the run's own check. Empty when every folder
// may be used. Restore, verify and clean-up judge their folders with it.
struct TTaskFolder {
  QString Key;
  QString Path;
};
QString UnusableFolderKey(const QList<TTaskFolder>& folders);

// The key of the first path of the task that no run may use: "Destination" (judged
// by destination, the run's destination with its placeholders expanded; not judged
// for an FTP destination), then "Source" of each source folder (as stored it must name
// a file, expanded it must be usable as above). Empty when every path may be used.
QString UnusablePathKey(const TBackupTask& task, const QString& destination);
