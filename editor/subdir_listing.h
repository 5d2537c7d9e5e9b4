#pragma once
// Reading one level of the subfolder tree: the folders of a folder with, for each link,
// the folder it leads to. Safe on any thread; it may block as long as the file system
// does (a hung mount), so the editor calls it on a worker.
#include <QString>
#include <functional>
#include <vector>

#include "editor/subdir_tree.h"
#include "task/source_scan.h"

// The folders and links to folders of folder; a folder that cannot be read has none.
std::vector<TListedFolder> ListSubfolders(const QString& folder);

// Reads one level of folders, as ListSubfolders does.
using TLevelLister = std::function<std::vector<TListedFolder>(const QString& folder)>;

// What the walk of the folder patterns reads: the names of the folders that are no
// links, from levels (ListSubfolders when empty).
TSubfolderLister PatternWalkReader(TLevelLister levels = {});
