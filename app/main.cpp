// korvane: the main program. Everything but reading the arguments lives in kv_app.
#include <QCoreApplication>
#include <openssl/crypto.h>
#include <cstdio>

#include "app/program_start.h"

int main(int argc, char** argv) {
  // OpenSSL's own clean-up at exit races with Qt's network threads; the process
  // releases everything when it ends anyway.
  OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);
  QCoreApplication app(argc, argv);
  return RunKorvane(app.arguments().mid(1), stdout);
}
