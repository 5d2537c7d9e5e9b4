/*
 * Finds the window module from the program's own path and resolves its entry by name; an unknown
 * own path gives an empty result before a module name is joined to it.
 */
#include "app/windowed_module.h"

#include "platform/path_probes.h"
#include "platform/program_module.h"

QByteArray WindowedModuleBeside(const QByteArray& executable) {
  return ModuleBeside(executable, "korvane-windows.so");
}

QByteArray WindowedModulePath() {
  const QByteArray self = OwnExecutablePath();
  if (self.isEmpty()) return QByteArray();
  return WindowedModuleBeside(self);
}

TWindowedMain LoadWindowedMain(const QByteArray& path, QString& error) {
  return reinterpret_cast<TWindowedMain>(LoadModuleEntry(path, "KorvaneWindowedMain", error));
}
