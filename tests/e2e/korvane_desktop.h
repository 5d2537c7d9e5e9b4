#pragma once
// korvane on a desktop of the test's own (tests/e2e/x_desktop.h): the server that only
// korvane's environment names, korvane's windows driven by keys typed with xdotool.
#include "tests/e2e/korvane_run.h"
#include "tests/e2e/x_desktop.h"

class KorvaneDesktop : public KorvaneRun, protected XDesktop {
 protected:
  void TearDown() override { StopServer(); }

  QProcessEnvironment Desktop(const QString& display) const {
    return OnDisplay(Environment(), display);
  }

  // Starts korvane with the arguments in env.
  void StartKorvane(QProcess& p, const QProcessEnvironment& env, const QStringList& args) {
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(KORVANE_EXE), args);
    ASSERT_TRUE(p.waitForStarted());
  }
};
