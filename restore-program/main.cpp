// kvrestore: restores files from Korvane's backups. Everything but reading the
// arguments lives in kv_restore_program.
#include <QCoreApplication>
#include <cstdio>

#include "restore-program/restore_start.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  return RunRestoreProgram(app.arguments().mid(1), stderr);
}
