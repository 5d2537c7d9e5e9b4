/*
 * Finds the window module beside the running executable and resolves its entry point by name, cast
 * to the type declared in the header.
 */
#include "restore-program/windows_module.h"

#include "platform/path_probes.h"
#include "platform/program_module.h"

QByteArray RestoreWindowsModulePath() {
  const QByteArray self = OwnExecutablePath();
  return self.isEmpty() ? QByteArray() : ModuleBeside(self, "kvrestore-windows.so");
}

TRestoreWindowedMain LoadRestoreWindowedMain(const QByteArray& path, QString& error) {
  return reinterpret_cast<TRestoreWindowedMain>(
      LoadModuleEntry(path, "KvRestoreWindowedMain", error));
}
