#pragma once
// The start of kvmon from its command line: its folders, the main program, its
// settings, and with the option force the monitoring of the configured folders
// without a window until a termination signal. Main thread.
#include <QStringList>
#include <cstdio>

struct TKvMonOptions {
  bool Hide = false;  // keep running in the background
  bool Dark = false;
  bool Force = false;  // start monitoring at once
};

// Options begin with "/" or "-": "hide", "dark" and "force", each in any
// abbreviation (a lone "/" is "hide"). Other parameters are ignored.
TKvMonOptions ParseKvMonCommandLine(const QStringList& args);

// Runs kvmon with args (without the program name); messages go to out. Monitoring
// ends with 0 at a termination signal. A start that would need the window (no
// force, or nothing to monitor) says in one line that it is not available and ends
// with 1, as does a start without the main program.
int RunKvMon(const QStringList& args, std::FILE* out);
