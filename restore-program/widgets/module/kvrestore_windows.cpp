// kvrestore-windows.so: kvrestore's start on a desktop, loaded by the program only when
// a window may open (restore-program/windows_module.h).
#include "restore-program/widgets/restore_window_start.h"
#include "restore-program/windows_module.h"

extern "C" __attribute__((visibility("default"))) int KvRestoreWindowedMain(int* argc, char** argv,
                                                                            std::FILE* out) {
  return RunRestoreWindow(*argc, argv, out);
}
