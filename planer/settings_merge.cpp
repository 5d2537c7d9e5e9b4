/*
 * Compares three states of the schedule list, shown, loaded and on disk, to carry newer counters
 * into the shown one and to tell whether the file's definitions have changed since loading.
 */
#include "planer/settings_merge.h"

namespace {

bool SameCounters(const TSchedTask& a, const TSchedTask& b) {
  return a.NextCyc == b.NextCyc && a.LastFull == b.LastFull && a.LastDay == b.LastDay;
}

// The result points into schedules and holds until that list changes; without a match it is null.
const TSchedTask* FindByName(const TSchedules& schedules, const QString& name) {
  for (const TSchedTask& task : schedules)
    if (task.SName.compare(name, Qt::CaseInsensitive) == 0) return &task;
  return nullptr;
}

}  // namespace

bool SameScheduleDefinition(const TSchedTask& a, const TSchedTask& b) {
  return a.SName.compare(b.SName, Qt::CaseInsensitive) == 0 && a.Task == b.Task &&
         a.Cycles == b.Cycles && a.Steps == b.Steps && a.FirstDay == b.FirstDay &&
         a.Diff == b.Diff && a.Silent == b.Silent;
}

bool TakeOverRunCounters(TSchedules& shown, const TSchedules& loaded, const TSchedules& onDisk) {
  for (TSchedTask& task : shown) {
    const TSchedTask* before = FindByName(loaded, task.SName);
    const TSchedTask* now = FindByName(onDisk, task.SName);
    // The counters are compared too, so a schedule that was reset in the window without a change
    // of definition keeps its zeros.
    if (!before || !now || !SameScheduleDefinition(task, *before) || !SameCounters(task, *before) ||
        !SameScheduleDefinition(*now, *before))
      continue;
    task.NextCyc = now->NextCyc;
    task.LastFull = now->LastFull;
    task.LastDay = now->LastDay;
  }
  // The counters are already taken over here, and a false result does not undo that. Definitions
  // are compared by position, so a mere reordering also gives false.
  if (loaded.size() != onDisk.size()) return false;
  for (qsizetype i = 0; i < loaded.size(); ++i)
    if (!SameScheduleDefinition(loaded[i], onDisk[i])) return false;
  return true;
}
