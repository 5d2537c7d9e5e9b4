// korvane on a clock of the caller's, built with the tests only: the first argument is
// the moment (ISO 8601, local time) the clock shows at the start, from which it runs on
// with the system's; the others are korvane's own. Automatic starts are tested with it
// on the day and at the hour their schedules name. Runs without windows.
#include <openssl/crypto.h>

#include <QCoreApplication>
#include <cstdio>

#include "app/program_start.h"
#include "foundation/testing/fake_logon_sessions.h"
#include "platform/testing/shifted_clock.h"

int main(int argc, char** argv) {
  OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);
  QCoreApplication app(argc, argv);
  QStringList args = app.arguments().mid(1);
  const QDateTime start =
      args.isEmpty() ? QDateTime() : QDateTime::fromString(args.takeFirst(), Qt::ISODate);
  if (!start.isValid()) {
    std::fputs("usage: korvane_clocked <yyyy-mm-ddThh:mm:ss> <korvane arguments>\n", stderr);
    return 2;
  }
  SetProgramLogLevel(args);
  TShiftedClock clock(start);
  // The session's real start would not match the days of this clock: none is known, so
  // that the session counts as begun on the clock's day.
  const TFakeLogonSessions noSession;
  TStartInterfaces interfaces;
  interfaces.clock = &clock;
  interfaces.logonSessions = &noSession;
  return RunKorvane(args, stdout, interfaces);
}
