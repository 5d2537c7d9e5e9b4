#pragma once
// korvane on a desktop of the test's own: a private X server (Xvfb) that only
// korvane's environment names, korvane's windows found by their titles, given the
// keyboard focus and driven by keys typed with xdotool.
#include "tests/e2e/korvane_run.h"

class KorvaneDesktop : public KorvaneRun {
 protected:
  void TearDown() override {
    if (m_xvfb.state() != QProcess::NotRunning) {
      m_xvfb.kill();  // by its process id: the server this test started
      m_xvfb.waitForFinished();
    }
  }

  // Starts Xvfb on a free display; its name (":N"), empty when it cannot start.
  QString StartServer() {
    m_xvfb.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
    if (!m_xvfb.waitForStarted()) return QString();
    QByteArray number;
    while (!number.endsWith('\n') && m_xvfb.waitForReadyRead(20000))
      number += m_xvfb.readAllStandardOutput();
    return number.trimmed().isEmpty() ? QString() : ":" + QString::fromLatin1(number.trimmed());
  }

  QProcessEnvironment Desktop(const QString& display) const {
    QProcessEnvironment env = Environment();
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    if (display.isEmpty())
      env.remove("DISPLAY");
    else
      env.insert("DISPLAY", display);
    return env;
  }

  // xdotool on the test's display; its standard output.
  QString XdoTool(const QString& display, const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    p.setProcessEnvironment(env);
    p.start("xdotool", args);
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
  }

  // Starts korvane with the arguments in env.
  void StartKorvane(QProcess& p, const QProcessEnvironment& env, const QStringList& args) {
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(KORVANE_EXE), args);
    ASSERT_TRUE(p.waitForStarted());
  }

  // The id of the window whose title matches pattern, waiting while korvane runs.
  QString FindWindow(QProcess& korvane, const QString& display, const QString& pattern) {
    while (korvane.state() == QProcess::Running) {
      const QString id =
          XdoTool(display, {"search", "--onlyvisible", "--name", pattern}).section('\n', 0, 0);
      if (!id.isEmpty()) return id;
      korvane.waitForFinished(100);  // returns early when korvane ends
    }
    return QString();
  }

  // Gives window the keyboard focus (no window manager does it here).
  void Focus(QProcess& korvane, const QString& display, const QString& window) {
    while (korvane.state() == QProcess::Running && XdoTool(display, {"getwindowfocus"}) != window) {
      XdoTool(display, {"windowfocus", "--sync", window});
      korvane.waitForFinished(50);
    }
  }

  static int Finish(QProcess& p) {
    if (p.state() != QProcess::NotRunning) {
      EXPECT_TRUE(p.waitForFinished(120000));
    }
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  }

  QProcess m_xvfb;
};
