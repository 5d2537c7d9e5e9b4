#pragma once
// The run times of a registered task as lists show them: "Not yet run" before its
// first run, and for a task without a next run time what starts it ("on logon", "on
// wake up") when its first trigger says so. Main thread.
#include <QString>

#include "winsched/win_task_scheduler.h"

QString LastRunText(const TWinRegisteredTask& task);
QString NextRunText(TWinRegisteredTask& task);
