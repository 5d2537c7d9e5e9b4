#pragma once
// What a backup job does when its task file does not exist: exit code 1 ("Task not
// found"), a section in the program's default log that names the missing file, the
// failed run in the error log, and a message (in the quiet mode an event instead).
// UI thread.
#include <QString>

#include "foundation/program_state.h"
#include "runkit/task_log.h"

// The event of a missing task file in a quiet run.
inline constexpr quint32 kEventTaskNotFound = 0xC000000E;

// nr: the automatic task number 1-16 (autoTaskName names its task), or 0 / -1 for a
// task of the command line. Sets state.ProgramExitCode to 1; returns brError.
TBuResult ReportMissingTask(TTaskLog& log, ITaskLogHost& host, TProgramState& state, int nr,
                            const QString& autoTaskName, TInteraction interAct,
                            const QString& taskPath);
