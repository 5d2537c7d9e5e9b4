/*
 * Keeps the task's entry list in order and derives from it what the page shows: selection, menu
 * state, availability and totals. Nothing is stored here; callers hold the selected index and take
 * over the one returned after a move or sort.
 */
#include "editor/source_list.h"

#include <algorithm>

#include "editor/dir_entry_text.h"

// Sorting is switched off even when the move is refused. lastIndex follows its entry: moving 2 up
// with lastIndex 1 returns 1 and sets lastIndex to 2.
int MoveDirEntry(TBackupTask& task, int selected, bool up, int& lastIndex) {
  task.SortDirs = false;
  const int count = static_cast<int>(task.Dirs.size());
  if (count < 2 || selected < 0 || selected >= count) return selected;
  const int target = up ? selected - 1 : selected + 1;
  if (target < 0 || target >= count) return selected;
  std::swap(task.Dirs[static_cast<size_t>(selected)], task.Dirs[static_cast<size_t>(target)]);
  if (lastIndex == selected)
    lastIndex = target;
  else if (lastIndex == target)
    lastIndex = selected;
  return target;
}

int ToggleSortDirs(TBackupTask& task, int selected,
                   const std::function<QString(const TExtensionList&)>& textOf) {
  task.SortDirs = !task.SortDirs;
  // Sorting moves the owning pointers but not the entries, so this address finds the selection
  // again.
  const TExtensionList* kept = selected >= 0 && selected < static_cast<int>(task.Dirs.size())
                                   ? task.Dirs[static_cast<size_t>(selected)].get()
                                   : nullptr;
  if (task.SortDirs)
    std::stable_sort(task.Dirs.begin(), task.Dirs.end(), [&textOf](const auto& a, const auto& b) {
      return textOf(*a).compare(textOf(*b), Qt::CaseInsensitive) < 0;
    });
  for (size_t i = 0; i < task.Dirs.size(); ++i)
    if (task.Dirs[i].get() == kept) return static_cast<int>(i);
  return -1;
}

int SelectFirstAvailableDir(const TBackupTask& task) {
  for (size_t i = 0; i < task.Dirs.size(); ++i)
    if (task.Dirs[i]->IsAvailable) return static_cast<int>(i);
  return -1;
}

// The flags depend on the whole list, not the selection; one available and one missing entry set
// all three.
TReplaceMenu UpdateReplaceMenu(const TBackupTask& task) {
  TReplaceMenu menu;
  for (const auto& entry : task.Dirs) {
    menu.ReplaceSelected = menu.ReplaceSelected || entry->IsAvailable;
    menu.ReplaceUnavailable = menu.ReplaceUnavailable || !entry->IsAvailable;
  }
  menu.RemoveUnavailable = menu.ReplaceUnavailable;
  return menu;
}

int SelectTypeListItem(const QList<int>& rowIndexes, int anchor) {
  if (rowIndexes.isEmpty()) return -1;
  if (anchor >= 0) return static_cast<int>(rowIndexes.indexOf(anchor));
  // Negative anchors encode a row: -1 is row 0, -3 row 2. Rows past the end become the last.
  const qsizetype row = -anchor - 1;
  return static_cast<int>(row < rowIndexes.size() ? row : rowIndexes.size() - 1);
}

bool CheckDirsAvailable(TBackupTask& task, ITaskServices& services) {
  bool changed = false;
  for (const auto& entry : task.Dirs) {
    const bool was = entry->IsAvailable;
    // SPath is tested only once the volume is located.
    entry->IsAvailable =
        services.LocateVolume(*entry, false) == 0 && services.CanReadDir(entry->SPath);
    changed = was != entry->IsAvailable;
  }
  // With several entries the flags are updated, but the result is false.
  return task.Dirs.size() == 1 && changed;
}

QString DirSummaryText(const TBackupTask& task) {
  std::int64_t files = 0;
  std::int64_t bytes = 0;
  for (const auto& entry : task.Dirs)
    if (entry->Selected && !entry->CountsUnknown()) {
      files += entry->ICount;
      bytes += entry->IBytes;
    }
  return CountText(files, bytes);
}
