#pragma once
// What came of an external program that a run started before or after its backup.
#include <cstdint>

// Status 0 not run, 1 success (or an accepted exit code or time-out), 2 not started,
// cancelled or timed out, 3 the exit code counts as failure, 4 the program file was not
// found; Code the exit code (statuses 1 and 3) or the error code (status 2, 258 for a
// time-out).
struct TProgramOutcome {
  int Status = 0;
  std::uint32_t Code = 0;
};
