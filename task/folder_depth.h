#pragma once
// How deep the walks of a backup go below a source folder. The walks recurse once per
// folder level, so a tree deeper than this (made by accident, by a link loop the walk
// cannot see, or on purpose) would exhaust the stack; past it a folder is reported and
// left out while the run goes on. 512 levels lie well within the stack of every
// thread that walks, and deeper paths come close to the longest path the system opens.
#include <QString>

inline constexpr int kMaxFolderDepth = 512;

// The level of a folder given by its path relative to the source folder: 0 for the
// source folder itself (empty), 1 for "a", 2 for "a/b".
inline int FolderDepth(const QString& relative) {
  return relative.isEmpty() ? 0 : static_cast<int>(relative.count(u'/')) + 1;
}
