// korvane: the main program. Everything but reading the arguments lives in kv_app.
#include <QCoreApplication>
#include <cstdio>

#include "app/program_start.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  return RunKorvane(app.arguments().mid(1), stdout);
}
