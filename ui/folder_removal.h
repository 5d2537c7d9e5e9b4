#pragma once
// Deleting the folder chosen in the folder selection dialog, into the desktop's Trash
// or for good, with the message the dialog shows afterwards. Any thread; the work is
// done in the call.
#include <QString>

// How the folder goes.
enum class TFolderRemovalMode { frDefinitely, frToTrash };

// What a deletion did: ok, and the message for the user (an information when ok, else
// the error naming the folder).
struct TFolderRemoval {
  bool ok = false;
  QString message;
};

// Deletes folder: into the Trash (platform/trash.h; nothing changes when the Trash
// refuses it), or definitively bottom-up without ever following a link or leaving the
// folder's file system (foundation/file_tree.h DeleteFolderTree). A trailing "/" is
// allowed.
TFolderRemoval RemoveFolder(const QString& folder, TFolderRemovalMode mode);
