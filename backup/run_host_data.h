#pragma once
// What the main window keeps for the runs it starts and reads back after each one.
#include <vector>

#include "foundation/auto_task.h"

// The main window's side of a run.
struct TRunHostData {
  // Automatic tasks, automatic task n is entry n - 1; may be null.
  std::vector<TAutoTask>* AutoTasks = nullptr;
  bool IsPortable = false;
  bool DelTemp = true;    // the temporary target file of a failed copy is deleted
  bool DownTask = false;  // a shut-down task is pending
  // The task number the last failure was recorded for (SetExitCode).
  int FailedTask = 0;
};
