#pragma once
// Makes the folders of a path below a run's top folder by the walk of
// platform/folder_handle.h: each missing folder is made in its parent as reached from
// the top, so that a link planted on the way is refused, never followed, and nothing
// is made behind it. Any thread.
#include <QString>
#include <cstdint>

#include "platform/folder_handle.h"

// The folder path at or below top, as TFolderHandle::OpenBelow reaches it, with each
// missing folder on the way made (0777 less the umask). A top that is missing is made
// as a path, its links followed (the user chose it). 0 with the folder in out, or the
// error code (1921 for a link met on the way).
std::uint32_t MakeFolderBelow(const QString& top, const QString& path, TFolderHandle& out);
