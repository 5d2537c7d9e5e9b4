// kvrestore: restores files from Korvane's backups. On a desktop its window comes from
// the module beside the program; without a display the start says so in one line.
#include <openssl/crypto.h>

#include <QCoreApplication>
#include <cstdio>

#include "platform/display_session.h"
#include "restore-program/restore_start.h"
#include "restore-program/windows_module.h"

int main(int argc, char** argv) {
  // OpenSSL's own clean-up at exit races with Qt's threads; the process releases
  // everything when it ends anyway.
  OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);
  QString error;
  if (DisplayNamed()) {
    if (const TRestoreWindowedMain windowed =
            LoadRestoreWindowedMain(RestoreWindowsModulePath(), error))
      return windowed(&argc, argv, stderr);
  }
  QCoreApplication app(argc, argv);
  return RunRestoreProgram(app.arguments().mid(1), stderr, error);
}
