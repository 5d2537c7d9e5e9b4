// kvplaner: runs today's step of an alternating backup schedule. Everything but
// reading the arguments lives in kv_planer.
#include <QCoreApplication>
#include <cstdio>

#include "planer/planer_start.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  return RunPlaner(app.arguments().mid(1), QProcessEnvironment::systemEnvironment(), stderr);
}
