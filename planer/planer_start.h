#pragma once
// The start of kvplaner from its command line to its exit code: its folders, the
// main program, its settings file, and the run of the schedule it was given. Main
// thread.
#include <QProcessEnvironment>
#include <QStringList>
#include <cstdio>

// A start nobody can see a message of: one without a desktop (neither DISPLAY nor
// WAYLAND_DISPLAY), or one by a service manager's unit (INVOCATION_ID).
bool IsBatchSession(const QProcessEnvironment& env);

// Runs kvplaner with args (without the program name); messages and error lines go to
// out. A schedule run ends with 0; one that reported an error (also where only the
// event log and out receive it) with 1; a start that would need the main window says
// in one line that it is not available and ends with 1.
int RunPlaner(const QStringList& args, const QProcessEnvironment& env, std::FILE* out);
