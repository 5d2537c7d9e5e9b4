#pragma once
// The program's connection to this user's scheduled tasks: the task store in the
// settings folder with the user's timers, checked passwords through PAM. Connected on
// first use; while the user's service manager does not answer there is none, and a
// later call tries again. Main thread.
#include "winsched/win_task_scheduler.h"

// The connected scheduler; nullptr when scheduling is not available (code, when
// given, receives the reason).
TWinTaskScheduler* UserTaskScheduler(HRESULT* code = nullptr);
