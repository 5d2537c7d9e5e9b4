#pragma once
// Schedules as task files hold them, for the tests of the schedule view and dialog.
#include "foundation/settings_types.h"

inline TSchedule Schedule(int stepMode, TSchedMode mode, int numZyk, int aktZyk, int fullZyk = 0,
                          int lastZyk = 5) {
  TSchedule s;
  s.StepMode = stepMode;
  s.SchedMode = mode;
  s.NumZyk = numZyk;
  s.AktZyk = aktZyk;
  s.FullZyk = fullZyk;
  s.LastZyk = lastZyk;
  s.WeekZyk = 2;
  return s;
}
