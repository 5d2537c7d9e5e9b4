#pragma once
// The desktop's trash (the freedesktop.org Trash of the file's volume).
#include <QString>

// Moves a file or a folder tree into the trash. Returns 0, 2 when path does not
// exist, or 5 when the trash would not take it.
int MoveToTrash(const QString& path);
