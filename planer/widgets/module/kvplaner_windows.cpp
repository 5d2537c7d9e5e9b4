// kvplaner-windows.so: kvplaner's start on a desktop, loaded by the program only when a
// window may open.
#include <cstdio>

#include "planer/widgets/planer_window_start.h"

extern "C" __attribute__((visibility("default"))) int KvPlanerWindowedMain(int* argc, char** argv,
                                                                           std::FILE* out) {
  return RunPlanerWindow(*argc, argv, out);
}
