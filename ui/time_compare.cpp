/*
 * Pure range checks for the comparison dialog, which hide or replace an unknown mode and clamp a
 * tolerance instead of refusing it.
 */
#include "ui/time_compare.h"

#include <algorithm>

bool CompareChoiceVisible(int mode, bool isBackup, bool noSizeCompare) {
  if (!isBackup || mode < 0 || mode >= kCompareModeCount) return false;
  return !(noSizeCompare && mode >= 2);
}

int CompareChoiceOf(int mode) { return mode >= 1 && mode <= 3 ? mode : 0; }

int ToleranceFieldValue(int seconds) {
  return std::clamp(seconds, kMinTimeTolerance, kMaxTimeTolerance);
}
