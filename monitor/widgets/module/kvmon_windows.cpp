// kvmon-windows.so: kvmon's start on a desktop, loaded by the program only when a window
// may open.
#include <cstdio>

#include "monitor/widgets/monitor_window_start.h"

extern "C" __attribute__((visibility("default"))) int KvMonWindowedMain(int* argc, char** argv,
                                                                        std::FILE* out) {
  return RunMonitorWindow(*argc, argv, out);
}
