/*
 * Reads a folder entry by entry into a list, then sorts it once reading ends or is cancelled.
 */
#include "editor/folder_listing.h"

#include <algorithm>

#include "foundation/file_find.h"
#include "foundation/path_utils.h"
#include "platform/file_attributes.h"

std::vector<TListedEntry> ListFolder(const QString& folder, bool withFolders,
                                     const std::atomic<bool>& cancel) {
  std::vector<TListedEntry> listed;
  TSearchRec rec;
  if (FindFirst(JoinPath(folder, QStringLiteral("*")), kFaAnyFile, rec) != 0) return listed;
  do {
    const bool isFolder = (rec.Attr & kFileAttributeDirectory) != 0;
    // In a do loop, continue jumps to the condition, so a skipped folder still advances the search
    // and checks cancel.
    if (isFolder && !withFolders) continue;
    listed.push_back({rec.Name, isFolder, isFolder ? 0 : rec.Size, rec.FindData.LastWriteTime});
  } while (!cancel.load(std::memory_order_relaxed) && FindNext(rec) == 0);
  FindClose(rec);
  std::sort(listed.begin(), listed.end(), [](const TListedEntry& a, const TListedEntry& b) {
    if (a.IsFolder != b.IsFolder) return a.IsFolder;
    const int order = a.Name.compare(b.Name, Qt::CaseInsensitive);
    // Names differing only in case are ordered by exact comparison, which keeps the result stable.
    return order != 0 ? order < 0 : a.Name < b.Name;
  });
  return listed;
}
