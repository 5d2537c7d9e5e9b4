/*
 * Checks the name, the task file and the total steps in that order and returns at the first fault,
 * so a later fault shows only once the earlier ones are cleared.
 */
#include "planer/check_input.h"

#include <QFileInfo>

#include "foundation/safe_format.h"
#include "foundation/translate.h"

TInputCheck CheckInput(int editing, const TSchedTask& edited, const TSchedules& schedules) {
  if (edited.SName.isEmpty()) return {1, Tr("Please specify a name for this schedule!")};
  // With editing -1 no index is skipped, so a new schedule is compared with all.
  for (int i = 0; i < schedules.size(); ++i)
    if (i != editing && schedules[i].SName.compare(edited.SName, Qt::CaseInsensitive) == 0)
      return {1, Tr("Please select a unique name for this schedule!")};
  if (edited.Task.isEmpty() || !QFileInfo(edited.Task).isFile())
    return {2, Tr("Please select a valid backup task!")};
  // For a weekly schedule 7 steps x 99 cycles = 693 still passes; 7 x 100 = 700 gives code 3.
  const qint64 maximum = edited.IsWeekly() ? 693 : 999;
  if (edited.TotalSteps() > maximum)
    return {
        edited.IsWeekly() ? 3 : 4,
        SafeFormat(Tr("The total number of steps exceeds the maximum of %u!"), quint32(maximum))};
  return {};
}
