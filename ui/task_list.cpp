/*
 * Looks the relative name up by exact match, then inserts it, moves it to the top or leaves the
 * list alone.
 */
#include "ui/task_list.h"

#include <algorithm>

#include "foundation/path_utils.h"

int AddTaskToList(THistEntries& list, const QString& taskFolder, const QString& fileName, int index,
                  const QVariant& object) {
  const QString name = MakeRelativePath(taskFolder, fileName);
  const auto found = std::find_if(list.cbegin(), list.cend(),
                                  [&name](const THistEntry& e) { return e.text == name; });
  const int at = static_cast<int>(found - list.cbegin());
  if (found == list.cend()) {
    // Index 40 in a list of three becomes 3, the end.
    const int place = index < 0 ? 0 : std::min(index, static_cast<int>(list.size()));
    list.insert(place, {name, object});
    return place;
  }
  if (index >= 0 || at == 0) return at;
  // Removing comes first, as prepending would shift the entry away from at.
  list.removeAt(at);
  list.prepend({name, object});
  return 0;
}
