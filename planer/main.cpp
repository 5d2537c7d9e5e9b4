// kvplaner: runs today's step of an alternating backup schedule; on a desktop a start
// without a schedule name opens the window of the schedules, which comes from the module
// beside the program. Everything but reading the arguments lives in kv_planer.
#include <QCoreApplication>
#include <cstdio>

#include "planer/planer_start.h"
#include "platform/display_session.h"
#include "platform/program_module.h"

int main(int argc, char** argv) {
  QString error;
  if (DisplayNamed()) {
    if (auto windowed = reinterpret_cast<TWindowedEntry>(
            LoadModuleBesideProgram("kvplaner-windows.so", "KvPlanerWindowedMain", error)))
      return windowed(&argc, argv, stderr);
  }
  QCoreApplication app(argc, argv);
  return RunPlaner(app.arguments().mid(1), QProcessEnvironment::systemEnvironment(), stderr);
}
