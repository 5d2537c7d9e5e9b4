#pragma once
// A desktop of a test's own: a private X server (Xvfb) on a free display that only the
// environments of the programs the test starts name, their windows found by their
// titles, given the keyboard focus and driven by keys typed with xdotool. The server
// is stopped by its process id when the test ends.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

class XDesktop {
 protected:
  XDesktop() = default;
  ~XDesktop() { StopServer(); }
  XDesktop(const XDesktop&) = delete;
  XDesktop& operator=(const XDesktop&) = delete;

  // Starts Xvfb on a free display; its name (":N"), empty when it cannot start.
  QString StartServer() {
    m_xvfb.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
    if (!m_xvfb.waitForStarted()) return QString();
    QByteArray number;
    while (!number.endsWith('\n') && m_xvfb.waitForReadyRead(20000))
      number += m_xvfb.readAllStandardOutput();
    if (number.trimmed().isEmpty()) return QString();
    const QString display = ":" + QString::fromLatin1(number.trimmed());
    // A program started at once was seen failing to connect on a busy machine: the
    // display counts as started once a client has reached it.
    for (int tries = 0; tries < 100 && m_xvfb.state() == QProcess::Running; ++tries) {
      if (!XdoTool(display, {"getdisplaygeometry"}).isEmpty()) return display;
      m_xvfb.waitForFinished(100);  // returns early only when the server ends
    }
    return QString();
  }
  void StopServer() {
    if (m_xvfb.state() != QProcess::NotRunning) {
      m_xvfb.kill();  // by its process id: the server this test started
      m_xvfb.waitForFinished();
    }
  }

  // env with display as its only display (none when display is empty).
  static QProcessEnvironment OnDisplay(QProcessEnvironment env, const QString& display) {
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    if (display.isEmpty())
      env.remove("DISPLAY");
    else
      env.insert("DISPLAY", display);
    return env;
  }

  // xdotool on the test's display; its standard output.
  static QString XdoTool(const QString& display, const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    p.setProcessEnvironment(env);
    p.start("xdotool", args);
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
  }

  // The id of the window whose title matches pattern, waiting while program runs.
  static QString FindWindow(QProcess& program, const QString& display, const QString& pattern) {
    while (program.state() == QProcess::Running) {
      const QString id =
          XdoTool(display, {"search", "--onlyvisible", "--name", pattern}).section('\n', 0, 0);
      if (!id.isEmpty()) return id;
      program.waitForFinished(100);  // returns early when the program ends
    }
    return QString();
  }

  // Gives window the keyboard focus (no window manager does it here). A window that
  // closes meanwhile ends the attempts: the bound keeps them from going on forever.
  static void Focus(QProcess& program, const QString& display, const QString& window) {
    for (int tries = 0; tries < 200 && program.state() == QProcess::Running &&
                        XdoTool(display, {"getwindowfocus"}) != window;
         ++tries) {
      XdoTool(display, {"windowfocus", "--sync", window});
      program.waitForFinished(50);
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
