#pragma once
// kvrestore's start on a desktop: an application whose last platform is offscreen (so
// that a display it cannot open never aborts it); when it landed offscreen the start
// says so in one line and ends with 1. Otherwise the language and look are set up, the
// main window opens with the settings and the command line, and the program ends with
// 0 when the window closes. Main thread, before any application exists.
#include <cstdio>

int RunRestoreWindow(int& argc, char** argv, std::FILE* out);
