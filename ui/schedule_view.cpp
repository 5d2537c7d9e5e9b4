/*
 * Translates between a stored TSchedule and the TScheduleView of the dialog. ScheduleView reads a
 * schedule into the ranges of the controls, the three functions for user changes take a view by
 * value and return it with the dependent fields adjusted, and ApplyScheduleView writes it back.
 * Paired modes are halved on reading and doubled on writing, so both directions rely on the same
 * PairedMode.
 */
#include "ui/schedule_view.h"

#include <algorithm>

namespace {

constexpr int kDailyMax = 366;
constexpr int kWeeklyMax = 52;

// The modes that run two backups as the task defines per cycle store twice the steps.
bool PairedMode(int mode) {
  return mode == static_cast<int>(TSchedMode::smDiff2) ||
         mode == static_cast<int>(TSchedMode::smIncr2);
}

bool WholeWeeks(int steps) { return steps % 7 == 0; }

void FollowWeekday(TScheduleView& view, int weekday) {
  view.current = weekday;
  view.currentEnabled = false;
}

}  // namespace

TScheduleView ScheduleView(const TSchedule& schedule, int weekday) {
  TScheduleView view;
  view.recurrence = std::clamp(schedule.StepMode, kRecurNone, kRecurOnePerWeek);
  view.stepsEnabled = view.recurrence != kRecurNone;
  view.mode = view.stepsEnabled ? static_cast<int>(schedule.SchedMode) : 0;
  if (view.stepsEnabled) view.stepsMax = view.recurrence == kRecurDaily ? kDailyMax : kWeeklyMax;
  // Uses view.mode as set above: without recurrence it is 0, so a count stored for a paired mode
  // is not halved then. With recurrence, smIncr2 and 14 stored steps show 7.
  const int shown = PairedMode(view.mode) ? schedule.NumZyk / 2 : schedule.NumZyk;
  view.steps = std::clamp(shown, 1, view.stepsMax);
  // The stored count is tested here, the shown one in StepsChanged. For paired modes both agree,
  // as 2 * n is a multiple of 7 exactly when n is.
  view.currentEnabled =
      view.stepsEnabled && (schedule.StepMode > 1 || !WholeWeeks(schedule.NumZyk));
  if (view.currentEnabled)
    view.current = std::clamp(schedule.AktZyk, 1, view.steps);
  else if (view.stepsEnabled)
    view.current = weekday;
  view.fullDay = std::clamp(schedule.FullZyk, 0, 6);
  view.fullVisible = view.mode != 0 && WholeWeeks(schedule.NumZyk);
  view.lastZyk = schedule.LastZyk;
  return view;
}

TScheduleView RecurrenceChanged(TScheduleView view, int recurrence, int weekday) {
  // Without this return, choosing the same recurrence again would discard the edited steps and
  // restart the cycle.
  if (recurrence == view.recurrence) return view;
  view.recurrence = recurrence;
  view.fullVisible = false;
  view.lastZyk = kCycleReset;
  view.stepsEnabled = recurrence != kRecurNone;
  if (recurrence == kRecurNone) {
    view.currentEnabled = false;
    view.mode = 0;
  } else if (recurrence == kRecurDaily) {
    view.stepsMax = kDailyMax;
    view.steps = 7;
    FollowWeekday(view, weekday);
    view.fullVisible = view.mode != 0;
  } else {
    view.stepsMax = kWeeklyMax;
    view.steps = 4;
    view.current = 1;
    view.currentEnabled = true;
  }
  return view;
}

TScheduleView StepsChanged(TScheduleView view, int steps, int weekday) {
  view.steps = std::clamp(steps, 1, view.stepsMax);
  if (view.recurrence != kRecurDaily || !WholeWeeks(view.steps)) {
    view.current = 1;
    view.currentEnabled = true;
  } else {
    FollowWeekday(view, weekday);
  }
  // Relies on currentEnabled as just set: it is false only for a daily cycle of whole weeks.
  view.fullVisible = view.mode != 0 && !view.currentEnabled;
  return view;
}

TScheduleView ModeChanged(TScheduleView view, int mode, int weekday) {
  view.mode = mode;
  view.steps = 7;
  view.stepsMax = kDailyMax;
  FollowWeekday(view, weekday);
  view.fullVisible = mode != 0;
  return view;
}

TSchedule ApplyScheduleView(const TScheduleView& view, bool immediately, int weekday,
                            TSchedule schedule) {
  schedule.StepMode = view.recurrence;
  schedule.SchedMode = static_cast<TSchedMode>(view.mode);
  schedule.NumZyk = PairedMode(view.mode) ? 2 * view.steps : view.steps;
  // Uses the weekday passed to this call, not view.current, which may hold the weekday of an
  // earlier one.
  schedule.AktZyk = view.currentEnabled ? view.current : weekday;
  schedule.FullZyk = view.recurrence == kRecurDaily ? view.fullDay : 0;
  // While the full backup is hidden, immediately has no effect and WeekZyk keeps the value passed
  // in.
  if (view.fullVisible && immediately) {
    schedule.WeekZyk = 0;
    schedule.LastZyk = 0;
  } else {
    schedule.LastZyk = view.lastZyk;
  }
  return schedule;
}
