#pragma once
// Where a backup task file writes its log, for showing it without running the task.
// UI thread.
#include <QString>

#include "foundation/program_state.h"

// The log of the backup task file taskPath: its own log name with its placeholders
// expanded (a relative name lies in the log folder), or the program's default log
// when it names none or cannot be read.
QString BackupTaskLogFile(const QString& taskPath, const TProgramState& state);
