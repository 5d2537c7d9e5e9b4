#pragma once
// The checks of a schedule in the editor before it is added or replaced. Pure, any
// thread.
#include <QString>

#include "planer/sched_task.h"

// What is wrong with an edited schedule: Code 0 (nothing, Message empty), 1 the
// name, 2 the task file, 3 the cycles of a weekly schedule, 4 the steps of another.
struct TInputCheck {
  int Code = 0;
  QString Message;
};

// editing: the schedule's index in schedules, -1 for a new one. The name must be
// non-empty and unique without regard to case among the other schedules, the task
// file must exist, and Steps * Cycles may reach 693 for a weekly schedule and 999
// for others.
TInputCheck CheckInput(int editing, const TSchedTask& edited, const TSchedules& schedules);
