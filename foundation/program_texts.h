#pragma once
// Result texts of runs and the two tests on interaction modes that decide whether
// a run may ask the user. Pure, any thread.
#include <QString>

#include "foundation/settings_types.h"

// The text of a program exit code with "!" at its end: 1 "Task not found",
// 2 "Destination path not found", 3 "Source directory not found", 4 "Errors during
// backup", 5 "The backup was aborted by the user or due to an error", 6 "Invalid
// task configuration", any other code "Unexpected error". Translated.
QString BackupResultText(int code);

// iaQuiet and iaQuietError: nobody is asked.
bool IsQuietMode(TInteraction mode);
// iaPrompt, iaErrorPrompt and iaQuietError: errors are put to the user.
bool IsErrorPromptMode(TInteraction mode);
