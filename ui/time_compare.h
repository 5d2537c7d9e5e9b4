#pragma once
// The values of the file comparison dialog as pure decisions: which comparison modes
// are offered, which choice a stored mode selects and which mode a choice gives back.
// The four modes: 0 newer time stamps only, 1 differing time stamps, 2 differing time
// stamps or sizes, 3 differing sizes only. Any thread.

// The tolerance of time stamps the dialog accepts, in seconds.
inline constexpr int kMinTimeTolerance = 1;
inline constexpr int kMaxTimeTolerance = 7200;
inline constexpr int kCompareModeCount = 4;

// Whether the choice of mode is shown: only in the full form (backup tasks), and the
// two size comparisons (2, 3) not where sizes cannot be compared (noSizeCompare).
bool CompareChoiceVisible(int mode, bool isBackup, bool noSizeCompare);

// The choice a stored mode selects: 1, 2 and 3 select themselves, anything else 0.
int CompareChoiceOf(int mode);

// The tolerance field's start value: the stored one kept within the field's range.
int ToleranceFieldValue(int seconds);
