/*
 * Runs one of two deletions and turns its outcome into ok and a message; both ways share the error
 * text, which is set last whenever ok is false.
 */
#include "ui/folder_removal.h"

#include "foundation/file_tree.h"
#include "foundation/path_utils.h"
#include "foundation/safe_format.h"
#include "platform/trash.h"
#include "ui/dialog_texts.h"

TFolderRemoval RemoveFolder(const QString& folder, TFolderRemovalMode mode) {
  const QString shown = AddPathDelimiter(folder);
  TFolderRemoval result;
  if (mode == TFolderRemovalMode::frToTrash) {
    QString path = shown;
    // Takes off the delimiter added above. An empty folder and "/" both leave nothing, which fails
    // here without calling MoveToTrash.
    path.chop(1);
    result.ok = !path.isEmpty() && MoveToTrash(path) == 0;
    if (result.ok) result.message = SafeFormat(DlgTr("%s moved to the Trash!"), shown);
  } else {
    const TTreeDeletion d = DeleteFolderTree(shown);
    result.ok = d.failures == 0;
    if (result.ok)
      result.message =
          SafeFormat(DlgTr("%u directories with %u files deleted!"), d.folders, d.files);
  }
  if (!result.ok) result.message = SafeFormat(DlgTr("Error deleting directory:\n%s!"), shown);
  return result;
}
