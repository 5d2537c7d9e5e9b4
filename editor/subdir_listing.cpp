/*
 * Reads the folders directly inside a folder and resolves the links among them. PatternWalkReader
 * wraps such a reader and passes on only names of real folders, so a walk built on it cannot
 * circle through links.
 */
#include "editor/subdir_listing.h"

#include "foundation/file_find.h"
#include "foundation/file_links.h"
#include "foundation/path_utils.h"
#include "platform/file_attributes.h"

std::vector<TListedFolder> ListSubfolders(const QString& folder) {
  std::vector<TListedFolder> listed;
  TSearchRec rec;
  if (FindFirstFolder(JoinPath(folder, QStringLiteral("*")), rec) != 0) return listed;
  do {
    // Inside do-while, continue goes on to the FindNext condition, so skipping a file still
    // advances the search.
    if ((rec.Attr & kFileAttributeDirectory) == 0) continue;
    TListedFolder item;
    item.Name = rec.Name;
    item.IsLink = (rec.Attr & kFileAttributeReparsePoint) != 0;
    // A link that cannot be resolved stays in the list with an empty Target; ShownFolders later
    // drops it.
    if (item.IsLink && !GetLinkTarget(JoinPath(folder, rec.Name), item.Target)) item.Target.clear();
    listed.push_back(item);
  } while (FindNext(rec) == 0);
  FindClose(rec);
  return listed;
}

TSubfolderLister PatternWalkReader(TLevelLister levels) {
  // The default is filled in here because calling an empty std::function throws.
  if (!levels) levels = ListSubfolders;
  return [levels = std::move(levels)](const QString& folder) {
    QStringList names;
    for (const TListedFolder& listed : levels(folder))
      if (!listed.IsLink) names << listed.Name;
    return names;
  };
}
