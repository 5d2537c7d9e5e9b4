// kvmon: watches folders and starts korvane for their tasks when files change.
// Everything but reading the arguments lives in kv_monitor.
#include <QCoreApplication>
#include <cstdio>

#include "monitor/kvmon_start.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  return RunKvMon(app.arguments().mid(1), stderr);
}
