#pragma once
// The start of kvplaner from its command line to its exit code: its folders, the
// main program, its settings file, and the run of the schedule it was given. Main
// thread.
#include <QProcessEnvironment>
#include <QStringList>
#include <cstdio>

#include "planer/planer.h"
#include "planer/planer_settings.h"

// A start nobody can see a message of: one without a desktop (neither DISPLAY nor
// WAYLAND_DISPLAY), or one by a service manager's unit (INVOCATION_ID).
bool IsBatchSession(const QProcessEnvironment& env);

struct TPlanerStart {
  TPlanerSetup Setup;
  TPlanerSettings Settings;
  QString DefaultJobDir;  // the task folder when the settings name none
  bool Dark = false;      // the option dark
};

// Reads the command line (args without the program name), finds the main program and
// reads the settings file; a settings file that cannot be read is reported to messages.
TPlanerStart PreparePlanerStart(const QStringList& args, const QProcessEnvironment& env,
                                IPlanerMessages& messages);

// Runs kvplaner with args (without the program name); messages and error lines go to
// out. A schedule run ends with 0; one that reported an error (also where only the
// event log and out receive it) with 1; a start that would need the main window says
// in one line that it is not available and ends with 1.
int RunPlaner(const QStringList& args, const QProcessEnvironment& env, std::FILE* out);
