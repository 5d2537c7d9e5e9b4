#pragma once
// KvPlaner's window writes its whole settings file when it closes, while runs by a
// schedule's name (from a desktop shortcut or a scheduled start) may have stored their
// counters in the same file meanwhile. Before writing, the window takes those counters
// over for every schedule it did not change itself, so a run is never forgotten; a file
// whose schedules were changed otherwise (another window) is not overwritten without
// asking. Pure; any thread.
#include "planer/sched_task.h"

// True when a and b define the same schedule (name without regard to case, task,
// cycles, steps, first day, mode, silence); the counters and Active are not compared.
bool SameScheduleDefinition(const TSchedTask& a, const TSchedTask& b);

// loaded: the schedules as the window read them; onDisk: as the file holds them now.
// Each schedule of shown that the window left as loaded (definition and counters)
// takes the counters of the same schedule on disk, when that one's definition is
// unchanged too. True when onDisk defines the same schedules as loaded, in the same
// order (only counters changed): the window may then write without asking.
bool TakeOverRunCounters(TSchedules& shown, const TSchedules& loaded, const TSchedules& onDisk);
