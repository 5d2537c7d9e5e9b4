// korvane: the main program. Everything but reading the arguments lives in kv_app
// and, for a start on a desktop, in the module korvane-windows.so.
#include <openssl/crypto.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

#include "app/program_start.h"
#include "app/windowed_module.h"
#include "foundation/safe_format.h"
#include "foundation/translate.h"
#include "platform/display_session.h"
#include "platform/time_zone_change.h"
#include "task/terminal_run_ui.h"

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
  NoteTimeZoneChange();
}

}  // namespace

int main(int argc, char** argv) {
  PinLocalTimeZone();
  // OpenSSL's own clean-up at exit races with Qt's network threads; the process
  // releases everything when it ends anyway.
  OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);
  QStringList args;
  for (int i = 1; i < argc; ++i) args.append(QString::fromLocal8Bit(argv[i]));
  SetProgramLogLevel(args);
  // Only a start that may show windows loads them; a batch start stays without.
  QString windowsError;
  if (WindowsMayOpen()) {
    if (const TWindowedMain windowedMain = LoadWindowedMain(WindowedModulePath(), windowsError))
      return windowedMain(&argc, argv, stdout);
  }
  QCoreApplication app(argc, argv);
  if (!windowsError.isEmpty())
    WriteTerminalLine(stderr,
                      SafeFormat(Tr("The windows cannot be shown (%s); korvane runs without them."),
                                 windowsError));
  return RunKorvane(app.arguments().mid(1), stdout);
}
