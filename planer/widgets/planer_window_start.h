#pragma once
// kvplaner's start on a desktop: an application whose last platform is offscreen (so that
// a display it cannot open never aborts it); when it landed offscreen the start runs as
// without a display. Otherwise a schedule named on the command line runs with its
// messages in windows, and without a name (or with one that is not found) the window of
// the schedules opens; the exit code is 0 when the window closes. Main thread, before any
// application exists.
#include <cstdio>

int RunPlanerWindow(int& argc, char** argv, std::FILE* out);
