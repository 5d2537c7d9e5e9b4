// korvane-windows.so: korvane's start on a desktop, loaded by the program only when a
// window may open (app/windowed_module.h).
#include "app/widgets/windowed_start.h"
#include "app/windowed_module.h"

extern "C" __attribute__((visibility("default"))) int KorvaneWindowedMain(int* argc, char** argv,
                                                                          std::FILE* out) {
  bool windowed = false;
  const auto app = MakeKorvaneApplication(*argc, argv, windowed);
  return RunKorvaneStart(app->arguments().mid(1), out, windowed);
}
