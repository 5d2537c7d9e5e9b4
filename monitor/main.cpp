// kvmon: watches folders and starts korvane for their tasks when files change. On a
// desktop its window comes from the module beside the program. Everything but reading
// the arguments lives in kv_monitor.
#include <QCoreApplication>
#include <cstdio>

#include "monitor/kvmon_start.h"
#include "platform/display_session.h"
#include "platform/program_module.h"

int main(int argc, char** argv) {
  QString error;
  if (DisplayNamed()) {
    if (auto windowed = reinterpret_cast<TWindowedEntry>(
            LoadModuleBesideProgram("kvmon-windows.so", "KvMonWindowedMain", error)))
      return windowed(&argc, argv, stderr);
  }
  QCoreApplication app(argc, argv);
  return RunKvMon(app.arguments().mid(1), stderr);
}
