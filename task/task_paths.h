#pragma once
// Paths of a task that no run may use. A text holding the character U+0000 names no
// file (a system call would take it only up to there and reach another folder:
// platform/file_name_codec.h), and a destination that is not absolute would be made
// below whatever folder the program happened to be started in. A run refuses such a
// task as an invalid configuration and names the key. Pure; any thread.
#include <QString>

class TBackupTask;

// The key of the first path of the task that no run may use: "Destination" (judged
// by destination, the run's destination with its placeholders expanded; not judged
// for an FTP destination), then "Source" of each source folder as stored and as
// expanded. Empty when every path may be used. A destination may be absolute or in
// the volume-label form (foundation/volume_paths.h).
QString UnusablePathKey(const TBackupTask& task, const QString& destination);
