#pragma once
// The tolerance of file-time comparisons, one rule for the backup's "is the source
// newer?" and the restore's "is the copy newer?". Pure; any thread.
#include <cstdint>

// Whether a time that is `seconds` later than another (negative: earlier) is later by
// more than toleranceSeconds; with ignoreHour it must also differ from one hour later
// by more than the tolerance, since a file system that keeps local times (FAT) moves
// every file by an hour when the clocks change, and that is no change of the file.
bool LaterBeyondTolerance(std::int64_t seconds, std::int64_t toleranceSeconds, bool ignoreHour);
