#pragma once
// What links a restore, verify or clean-up task file to the rest of the desktop: the
// action of the scheduled task that starts it, and the desktop shortcut that starts it
// hidden (its file name, description, arguments and the questions around writing it).
// Pure; any thread.
#include <QString>

#include "app/tool_task_info.h"
#include "winsched/task_command_line.h"

// The scheduled task's action for a kind: restore, verify or clean-up.
TKvAction ToolScheduleAction(TToolKind kind);

struct TToolShortcut {
  QString linkName;     // "Kv-Rest-" and the task's name; the desktop file's base name
  QString description;  // "Restore: " and the task's name
  QString arguments;    // the task file in double quotes and the kind's option with "-h"
  QString question;     // asked before writing: replace the existing file, or create one
};

// The shortcut of taskFile; exists: a desktop file of linkName is there already.
TToolShortcut ToolShortcutOf(TToolKind kind, const QString& taskFile, bool exists);
