/*
 * Works out which step of a backup cycle a run falls on and moves the cycle fields in TSchedule
 * along. A run goes through GetScheduleStep, then ApplyScheduleStep with its result, then
 * AdvanceScheduleStep with the value that returned; IsFullBackupMissed and FullBackupStep only
 * read the same fields. With StepMode 1 and a cycle of whole weeks, steps are tied to weekdays and
 * WeekZyk holds the week; otherwise AktZyk counts through the cycle and wraps at NumZyk.
 */
#include "app/schedule_steps.h"

#include <cmath>

#include "foundation/date_format.h"

namespace {

constexpr TDateTime kOneSecond = 1.0 / 86400.0;
constexpr int kNoLastStep = 1000;

TDateTime DayOf(TDateTime dt) { return std::floor(dt); }
TDateTime TimeOfDay(TDateTime dt) { return dt - std::floor(dt); }

// Monday 00:00 of the week of dt.
TDateTime WeekStart(TDateTime dt) { return DayOf(dt) - (DayOfTheWeek(dt) - 1); }

bool WholeWeeks(const TSchedule& s) { return s.NumZyk % 7 == 0; }

int NextStep(const TSchedule& s) { return s.AktZyk % s.NumZyk + 1; }

// 1 Monday .. 7 Sunday for the first day of the set; 0 for an empty set.
int FirstWeekday(quint32 weekDays) {
  for (int day = 0; day < 7; ++day)
    if (weekDays >> day & 1) return day + 1;
  return 0;
}

}  // namespace

int GetScheduleStep(TAutoTask& task, TAutoStart kind, TDateTime d) {
  TSchedule& s = task.SchedProps;
  // A schedule without a cycle length cannot step.
  if (s.StepMode <= 0 || s.NumZyk < 1) return 0;
  const bool logOnOrOff = kind == TAutoStart::asLogon || kind == TAutoStart::asLogoff;
  switch (s.StepMode) {
    case 1: {
      if (DayOf(d) <= DayOf(task.LastTime) && !logOnOrOff) return -1;
      if (!WholeWeeks(s)) return NextStep(s);
      const int w = DayOfTheWeek(d);
      // Without a last step, a mode other than smNormal waits for the full-backup weekday. FullZyk
      // counts from 0, so 4 stands for Friday, weekday 5.
      if (s.LastZyk == kNoLastStep)
        return s.SchedMode == TSchedMode::smNormal || w == s.FullZyk + 1 ? kStepSet + w : -1;
      if (DayOf(d) + TimeOfDay(task.NextTime) <= task.LastTime) return -1;
      // A weekday below the current one means a new week has begun. With NumZyk 14, WeekZyk 0 and
      // AktZyk 5, a Monday sets WeekZyk to 1 and yields 0x1000 + 8; the task itself is changed
      // here.
      if (s.WeekZyk * 7 + w != s.LastZyk && w < s.AktZyk)
        s.WeekZyk = (s.WeekZyk + 1) % (s.NumZyk / 7);
      return kStepSet + w + 7 * s.WeekZyk;
    }
    case 2:
      // The extra second counts a time less than a second before Monday 00:00 as the new week.
      if (s.LastZyk == kNoLastStep || d + kOneSecond <= WeekStart(task.LastTime) + 7)
        return kStepSet + s.AktZyk;
      return kStepSet + NextStep(s);
    case 3:
      if (s.LastZyk == kNoLastStep) return kStepSet + s.AktZyk;
      if (logOnOrOff || kind == TAutoStart::asDaily)
        return d + kOneSecond <= WeekStart(task.LastTime) + 7 ? -1 : kStepSet + NextStep(s);
      // Days after the first weekday of the set return -1: for Wednesday and Friday, 3 < 5 on
      // Friday. An empty set gives 0 and so returns -1 too.
      return FirstWeekday(task.WeekDay) < DayOfTheWeek(d + kOneSecond) ? -1
                                                                       : kStepSet + NextStep(s);
    default:
      return 0;
  }
}

int ApplyScheduleStep(TAutoTask& task, int step) {
  if (step <= kStepSet || task.SchedProps.StepMode <= 0) return step;
  task.SchedProps.AktZyk = step & 0xFFF;
  return task.SchedProps.StepMode == 1 ? task.SchedProps.AktZyk + 1 : step;
}

void AdvanceScheduleStep(TAutoTask& task, int step) {
  TSchedule& s = task.SchedProps;
  if (step <= 0 || s.StepMode <= 0 || s.NumZyk < 1) return;
  // Here the step comes from AktZyk, not from the argument, and the week must be taken before
  // AktZyk is reduced to a weekday: 8 gives week 1, weekday 1.
  if (s.StepMode == 1 && WholeWeeks(s)) {
    s.WeekZyk = (s.AktZyk - 1) / 7;
    s.AktZyk = (s.AktZyk - 1) % 7 + 1;
  } else {
    s.AktZyk = ((step & 0xFFF) - 1) % s.NumZyk + 1;
  }
}

bool IsFullBackupMissed(const TAutoTask& task, TDateTime d) {
  const TSchedule& s = task.SchedProps;
  if (s.SchedMode == TSchedMode::smNormal || s.StepMode <= 0 || s.NumZyk < 1) return false;
  if (s.StepMode == 1 && WholeWeeks(s)) {
    const int w = DayOfTheWeek(d);
    const int f = s.FullZyk + 1;
    if (w == f || s.LastZyk == kNoLastStep) return false;
    if (s.LastZyk == 0) return true;
    const int l = (s.LastZyk - 1) % 7 + 1;
    // Missed when the full-backup day came after the last run and before today,
    // counting on around the end of the week.
    const int toFull = (f - l + 7) % 7;
    // With the full backup on Monday (1), the last run on Friday (5) and today Wednesday (3),
    // toFull is 3 and toToday 5, so it was missed.
    const int toToday = (w - l + 7) % 7;
    return toFull > 0 && toFull < toToday;
  }
  if ((s.LastZyk - 1) / s.NumZyk == (s.AktZyk - 1) / s.NumZyk) return false;  // same cycle
  return s.AktZyk % s.NumZyk != 1;  // the current step does not open a cycle
}

int FullBackupStep(const TAutoTask& task, TDateTime d) {
  const TSchedule& s = task.SchedProps;
  const bool twice = s.SchedMode == TSchedMode::smDiff2 || s.SchedMode == TSchedMode::smIncr2;
  if (WholeWeeks(s)) {
    if (!twice) return s.FullZyk + 1;
    return DayOfTheWeek(d) < s.FullZyk + 1 ? (1 - s.WeekZyk) * 7 + s.FullZyk + 1
                                           : s.WeekZyk * 7 + s.FullZyk + 1;
  }
  if (!twice) return 1;
  return (s.AktZyk - 1) % std::max(1, s.NumZyk / 2) + 1;
}

TDateTime NextScheduleDay(quint32 weekDays, bool includeToday, TDateTime d) {
  const int today = DayOfTheWeek(d + kOneSecond) - 1;  // 0 Monday .. 6 Sunday
  int day = includeToday ? today : today + 1;
  // day may pass 6 so that the sum lands in the next week: from Friday (4) with only Monday set it
  // goes 5, 6, 7. The limit of seven ends the loop for an empty set.
  for (int steps = 0; steps < 7 && !(weekDays >> (day % 7) & 1); ++steps) ++day;
  return WeekStart(d) + day + TimeOfDay(d);
}
