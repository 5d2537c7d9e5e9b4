/*
 * Edits task lists in place and answers questions about them and about task files. Marked entries
 * divide a list into blocks and do not count as tasks: name searches pass over them and sorting
 * stays between them. RowOfTask shortens a path with TaskListName before it searches, so it finds
 * entries stored under that short name.
 */
#include "app/task_list_rules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <utility>

#include "app/tool_task_info.h"
#include "foundation/path_utils.h"
#include "foundation/translate.h"

// The folder is cut off as a plain prefix, so it should end with its separator: "/t/" turns
// "/t/a.buj" into "a.buj". A path equal to the folder stays whole.
QString TaskListName(const QString& path, const QString& taskFolder) {
  if (!taskFolder.isEmpty() && path.startsWith(taskFolder) && path.size() > taskFolder.size())
    return path.mid(taskFolder.size());
  return path;
}

namespace {

// Names are compared as the file system compares them: "A.buj" and "a.buj" are two files.
int IndexOfName(const TTaskList& list, const QString& name) {
  for (int i = 0; i < list.size(); ++i)
    if (!list[i].marked && list[i].name == name) return i;
  return -1;
}

}  // namespace

// A negative index means the top, for a new name and for one already listed. Any other index
// places only a new name, at the end if it is too large; a listed name keeps its row.
int AddTaskToList(TTaskList& list, const QString& name, int index) {
  const int at = IndexOfName(list, name);
  if (at < 0) {
    const int row = index < 0 ? 0 : std::min<int>(index, list.size());
    list.insert(row, {name, false});
    return row;
  }
  if (index < 0 && at > 0) {
    list.move(at, 0);
    return 0;
  }
  return at;
}

// Entries nearest the edge go first, so selected neighbours keep their order. In A, B, C, D,
// moving rows 0 and 2 up leaves A, shifts the edge to 1 and swaps C with B, giving rows 0 and 1.
// Each row should be given once, as a repeat would be moved again.
QList<int> MoveTaskEntries(TTaskList& list, const QList<int>& rows, bool up) {
  QList<int> order = rows;
  std::sort(order.begin(), order.end());
  if (!up) std::reverse(order.begin(), order.end());
  // The edge moves inward with every entry that stays against it.
  int edge = up ? 0 : static_cast<int>(list.size()) - 1;
  QList<int> moved;
  for (const int row : order) {
    if (row < 0 || row >= list.size()) continue;
    if (row == edge) {
      edge += up ? 1 : -1;
      moved.append(row);
      continue;
    }
    const int to = up ? row - 1 : row + 1;
    list.swapItemsAt(row, to);
    moved.append(to);
  }
  return moved;
}

void SortTaskBlocks(TTaskList& list) {
  const auto less = [](const TTaskListEntry& a, const TTaskListEntry& b) {
    return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
  };
  auto begin = list.begin();
  while (begin != list.end()) {
    auto end = std::find_if(begin, list.end(), [](const TTaskListEntry& e) { return e.marked; });
    // Stable, so names that differ only in case keep their order.
    std::stable_sort(begin, end, less);
    // Steps over the marked entry, which stays in its row.
    begin = end == list.end() ? end : end + 1;
  }
}

int RemoveTaskEntries(TTaskList& list, const QList<int>& rows) {
  QList<int> order = rows;
  std::sort(order.begin(), order.end());
  // A row given twice would otherwise also remove the entry that moved up into it.
  order.erase(std::unique(order.begin(), order.end()), order.end());
  if (order.isEmpty()) return list.isEmpty() ? -1 : 0;
  const int first = order.first();
  // Removing from the highest row down keeps the lower row numbers valid.
  for (auto it = order.rbegin(); it != order.rend(); ++it)
    if (*it >= 0 && *it < list.size()) list.removeAt(*it);
  if (list.isEmpty()) return -1;
  // The row that followed the first removed one, or the last: removing rows 1 and 3 of five gives
  // 1, removing row 4 gives 3.
  return std::min<int>(first, list.size() - 1);
}

int FirstTaskRow(const TTaskList& list) {
  for (int i = 0; i < list.size(); ++i)
    if (!list[i].marked) return i;
  return -1;
}

int RowOfTask(const TTaskList& list, const QString& path, const QString& taskFolder) {
  if (path.isEmpty()) return -1;
  return IndexOfName(list, TaskListName(path, taskFolder));
}

QString TaskFileProblem(const QString& path) {
  const QFileInfo info(path);
  if (!info.exists() || !info.isFile()) return Tr("Task file not found");
  QFile file(path);
  // Really opening the file tests the access; it closes again when the function returns.
  if (!file.open(QIODevice::ReadOnly)) return Tr("Task file cannot be read");
  return QString();
}

QString StartFolderOf(const QString& current, const QString& fallback) {
  if (current.isEmpty()) return fallback;
  const QFileInfo info(current);
  // Only the folder has to exist, so the path of a deleted file still gives its folder.
  return info.dir().exists() ? info.path() : fallback;
}

// Whatever lacks a tool extension counts as a backup task. The result keeps the order of files and
// holds each name once, even if several slots name it.
QStringList ScheduledBackupTasks(const QStringList& files, const std::vector<TAutoTask>& slots) {
  static const TToolKind kTools[] = {TToolKind::kRestore, TToolKind::kVerify, TToolKind::kCleanup};
  QStringList scheduled;
  for (const QString& file : files) {
    const QString ext = GetExtNoDot(file).toLower();
    if (std::any_of(std::begin(kTools), std::end(kTools),
                    [&](TToolKind kind) { return ext == ToolTaskExtension(kind); }))
      continue;
    const bool named = std::any_of(slots.begin(), slots.end(), [&](const TAutoTask& slot) {
      return slot.TaskPath.compare(file, Qt::CaseInsensitive) == 0;
    });
    if (named && !scheduled.contains(file)) scheduled << file;
  }
  return scheduled;
}

QStringList TaskNamesOf(const TTaskList& list) {
  QStringList names;
  for (const TTaskListEntry& entry : list)
    if (!entry.marked) names << entry.name;
  return names;
}

// The first entry of each name is kept, and marked or repeated entries use up none of the
// kToolHistoryLength places. True means that the list was changed.
bool CutToolTaskList(TTaskList& list) {
  TTaskList kept;
  QStringList names;
  for (const TTaskListEntry& entry : list) {
    if (kept.size() == kToolHistoryLength) break;
    if (entry.marked || names.contains(entry.name)) continue;
    kept << entry;
    names << entry.name;
  }
  if (kept == list) return false;
  list = std::move(kept);
  return true;
}
