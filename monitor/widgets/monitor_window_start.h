#pragma once
// kvmon's start on a desktop: an application whose last platform is offscreen (so that a
// display it cannot open never aborts it); when it landed offscreen the start runs as
// without a display. Otherwise the window opens (or, with -force, monitoring starts at
// once and the window stays hidden), and the program ends when the window closes without
// staying in the notification area. Main thread, before any application exists.
#include <cstdio>

int RunMonitorWindow(int& argc, char** argv, std::FILE* out);
