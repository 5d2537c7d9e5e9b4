// korvane: the main program. Everything but reading the arguments lives in kv_app
// and, for a start on a desktop, kv_app_widgets.
#include <QFileInfo>
#include <openssl/crypto.h>
#include <cstdio>

#include "app/widgets/windowed_start.h"

namespace {

// Without TZ the C library looks at /etc/localtime again on every local-time
// conversion, thousands of times a second in a backup run. Naming the zone that the
// system's /etc/localtime links to keeps the same zone and reads it once.
void PinLocalTimeZone() {
  if (qEnvironmentVariableIsSet("TZ")) return;
  const QString target = QFileInfo(QStringLiteral("/etc/localtime")).symLinkTarget();
  const qsizetype at = target.indexOf(QStringLiteral("/zoneinfo/"));
  if (at < 0) return;
  qputenv("TZ", target.mid(at + 10).toUtf8());
}

}  // namespace

int main(int argc, char** argv) {
  PinLocalTimeZone();
  // OpenSSL's own clean-up at exit races with Qt's network threads; the process
  // releases everything when it ends anyway.
  OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);
  bool windowed = false;
  const auto app = MakeKorvaneApplication(argc, argv, windowed);
  return RunKorvaneStart(app->arguments().mid(1), stdout, windowed);
}
