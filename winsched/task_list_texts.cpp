/*
 * Turns a task's run times into list texts, with a fallback when the scheduler gives an empty one.
 */
#include "winsched/task_list_texts.h"

#include "foundation/translate.h"

QString LastRunText(const TWinRegisteredTask& task) {
  const QString last = task.LastRunTimeAsString();
  return last.isEmpty() ? Tr("Not yet run") : last;
}

QString NextRunText(TWinRegisteredTask& task) {
  const QString next = task.NextRunTimeAsString();
  // The count check guards Triggers(0); without triggers the result stays empty.
  if (!next.isEmpty() || task.Definition().TriggerCount() == 0) return next;
  switch (task.Definition().Triggers(0).TriggerType()) {
    case TWinTaskTriggerType::ttEvent:
      return Tr("on wake up");
    case TWinTaskTriggerType::ttLogon:
      return Tr("on logon");
    default:
      return {};
  }
}
