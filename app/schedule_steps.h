#pragma once
// The alternating full/differential/incremental schedule of an automatic task: which
// step of its cycle a run on a given day is, moving to that step, advancing after a
// run, whether a full backup of the cycle was missed, and the next day of a weekday
// set. Pure apart from the task objects they are given; UI thread.
//
// Step codes: 0 the task has no alternating schedule; -1 no run now; 1..0xFFF a plain
// step; 0x1000 + n: step n becomes the current step before the run.
#include "foundation/auto_task.h"
#include "foundation/date_time.h"

inline constexpr int kStepSet = 0x1000;

// The step of a run of task on date d (a date-time) started as kind.
int GetScheduleStep(TAutoTask& task, TAutoStart kind, TDateTime d);
// Moves the task to a "0x1000 + n" step; returns the step to advance from afterwards.
int ApplyScheduleStep(TAutoTask& task, int step);
// After a successful run of step: the task's current step (and week) move on.
void AdvanceScheduleStep(TAutoTask& task, int step);
// The task's cycle passed its full backup without running it (for a run on date d).
bool IsFullBackupMissed(const TAutoTask& task, TDateTime d);
// The step of the cycle's full backup, for a run on date d.
int FullBackupStep(const TAutoTask& task, TDateTime d);
// The first day from d (with includeToday) or from the day after d whose weekday is
// in weekDays (bit 0 Monday .. bit 6 Sunday), at most a week on, at d's time of day.
TDateTime NextScheduleDay(quint32 weekDays, bool includeToday, TDateTime d);
