#pragma once
// What the alternating-schedule dialog shows of a TSchedule and how its controls follow
// one another: the recurrence, the backup mode, the steps per cycle, the current step,
// the weekday of the full backup and the bookkeeping value that goes back into
// LastZyk. The dialog applies a view to its controls after each change, so that the
// rules are tested here by tables. "weekday" is today's day of the week, 1 Monday to
// 7 Sunday, passed in so that no rule reads the clock. Pure functions; any thread.
#include "foundation/settings_types.h"

// Recurrences of the dialog, as stored in TSchedule::StepMode.
inline constexpr int kRecurNone = 0;
inline constexpr int kRecurDaily = 1;
inline constexpr int kRecurWeekly = 2;
inline constexpr int kRecurOnePerWeek = 3;

// LastZyk after the recurrence was changed: the run starts the cycle afresh.
inline constexpr int kCycleReset = 1000;

struct TScheduleView {
  int recurrence = kRecurNone;
  int mode = 0;                 // TSchedMode's value
  int steps = 7;                // steps per cycle as shown (half the stored count for
                                // the modes that count cycles in pairs)
  int stepsMax = 31;            // the current step's range is 1 to steps
  int current = 1;              // the current step, or today's weekday while disabled
  bool currentEnabled = false;  // the current step can be edited
  bool stepsEnabled = false;    // the steps and the backup mode can be edited
  int fullDay = 0;              // weekday of the full backup, 0 Monday to 6 Sunday
  bool fullVisible = false;     // "Full backup on" and "Start backup cycle" shown
  int lastZyk = 0;              // what OK writes into LastZyk unless the cycle restarts

  friend bool operator==(const TScheduleView&, const TScheduleView&) = default;
};

// The view of a stored schedule. Without recurrence the backup mode shows 0, as
// after choosing "None", so that OK writes no mode for a schedule that never runs.
TScheduleView ScheduleView(const TSchedule& schedule, int weekday);
// The user chose another recurrence (the same one changes nothing): the cycle
// restarts; daily gives 7 steps on the weekday, weekly ones 4 steps from step 1.
TScheduleView RecurrenceChanged(TScheduleView view, int recurrence, int weekday);
// The user changed the steps per cycle: a daily cycle of whole weeks follows the
// weekday, any other starts at step 1.
TScheduleView StepsChanged(TScheduleView view, int steps, int weekday);
// The user chose another backup mode: a cycle of 7 steps on the weekday.
TScheduleView ModeChanged(TScheduleView view, int mode, int weekday);
// The schedule OK writes into schedule: the current step from its field whenever that
// is enabled (else the weekday); the full-backup weekday only for daily recurrence;
// with the full backup shown and "Immediately" chosen the cycle starts now (LastZyk
// and WeekZyk 0).
TSchedule ApplyScheduleView(const TScheduleView& view, bool immediately, int weekday,
                            TSchedule schedule);
