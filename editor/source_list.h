#pragma once
// The commands of the editor's source list that do not need the window: moving an
// entry up or down and sorting (with the last shown entry following), the first
// available entry, the enabled states of the replace commands, the anchors of the type
// lists, the availability test and the totals. The task's entry order is the order
// written to the task file. UI thread only.
#include <QList>
#include <QString>
#include <functional>

#include "task/backup_task.h"
#include "task/task_services.h"

// Moves the selected entry one up (up) or down; the selection follows. Sorting is
// switched off first (also when nothing moves). lastIndex follows the moved entry: the
// new index when it pointed at the moved entry, the old one when it pointed at the
// neighbour. Returns the new selection; selected itself when nothing moved (first up,
// last down, fewer than two entries, no selection).
int MoveDirEntry(TBackupTask& task, int selected, bool up, int& lastIndex);

// Toggles the sorted state. Switching it on orders the entries by their item texts
// (textOf, without regard to case, stable); switching it off keeps the order. Returns
// the new index of the entry that was selected (-1 none).
int ToggleSortDirs(TBackupTask& task, int selected,
                   const std::function<QString(const TExtensionList&)>& textOf);

// The first available entry, or -1.
int SelectFirstAvailableDir(const TBackupTask& task);

struct TReplaceMenu {
  bool ReplaceSelected = false;     // "Replace selected directory ..."
  bool ReplaceUnavailable = false;  // "Replace directories no longer available ..."
  bool RemoveUnavailable = false;   // "Remove all directories no longer available"
  friend bool operator==(const TReplaceMenu&, const TReplaceMenu&) = default;
};
TReplaceMenu UpdateReplaceMenu(const TBackupTask& task);

// The row a type list selects, its rows given by their Index in display order: an anchor
// of 0 or more selects the first row with that Index (-1 when none); a negative anchor n
// selects row -n-1 when it exists, else the last row. -1 for an empty list.
int SelectTypeListItem(const QList<int>& rowIndexes, int anchor);

// Tests every entry without asking: available when its volume is found and its folder
// can be read. Returns true when the list holds exactly one entry and its availability
// changed, so that the editor shows it again with a rescan.
bool CheckDirsAvailable(TBackupTask& task, ITaskServices& services);

// The count text of the files and bytes to be backed up over every ticked entry that has
// been scanned.
QString DirSummaryText(const TBackupTask& task);
