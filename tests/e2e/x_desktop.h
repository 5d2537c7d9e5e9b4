#pragma once
// A desktop of a test's own: a private X server (Xvfb) on a free display that only the
// environments of the programs the test starts name, their windows found by their
// titles, given the keyboard focus and driven by keys typed with xdotool. The server
// is stopped by its process id when the test ends.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <chrono>

#include "tests/support/x_server_options.h"

class XDesktop {
 protected:
  XDesktop() = default;
  ~XDesktop() { StopServer(); }
  XDesktop(const XDesktop&) = delete;
  XDesktop& operator=(const XDesktop&) = delete;

  // Starts Xvfb on a free display; its name (":N"), empty when it cannot start.
  QString StartServer() {
    m_xvfb.start("Xvfb", QStringList{"-displayfd", "1"} + XServerOptions("1280x1024x24"));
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
  // Stops the desktop's programs, then the server, each by its process id. The server is
  // killed, not asked to end: a server that ends removes its lock file first and its
  // socket last, and another test's server that took the freed display number meanwhile
  // loses its socket (its programs then cannot connect). A killed server's lock is taken
  // over by the next server on that number.
  void StopServer() {
    for (QProcess* p : {&m_trayArea, &m_windowManager}) {
      if (p->state() == QProcess::NotRunning) continue;
      p->terminate();
      if (!p->waitForFinished(10000)) {
        p->kill();
        p->waitForFinished();
      }
    }
    if (m_xvfb.state() != QProcess::NotRunning) {
      m_xvfb.kill();
      m_xvfb.waitForFinished();
    }
  }

  // Starts a window manager (openbox) on display and waits until it manages the
  // screen; false when there is none to start.
  bool StartWindowManager(const QString& display) {
    return StartDesktopProgram(m_windowManager, display, "openbox", {}, {"--classname", "openbox"});
  }
  // Starts a notification area (trayer) on display and waits until it is shown; false
  // when there is none to start.
  bool StartTrayArea(const QString& display) {
    return StartDesktopProgram(m_trayArea, display, "trayer",
                               {"--edge", "top", "--align", "right", "--height", "24"},
                               {"--class", "trayer"});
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

  // xdotool on the test's display; its standard output. Each command used here ends by
  // itself, if late on a full machine: the bound only keeps a stuck one from holding
  // the test, and a shorter one would make a late listing look empty. A search walks
  // every window of the display, and xdotool gives up the walk with an X error when any
  // window (a menu, a tooltip, another program's dialog) is destroyed meanwhile, listing
  // none of the windows that are still there: such a search is made again, so that a
  // window closing elsewhere never makes a shown one look gone.
  static QString XdoTool(const QString& display, const QStringList& args) {
    const bool search = args.value(0) == QStringLiteral("search");
    for (const QDeadlineTimer deadline(std::chrono::minutes(2));;) {
      const XRun run = RunOn(display, "xdotool", args);
      if (!search || !run.err.contains("X Error of failed request") || deadline.hasExpired())
        return run.out.trimmed();
    }
  }

  // What one look of xwininfo at a window tells of it.
  enum class XLook { kOpen, kClosed, kCutShort };
  // The look of xwininfo whose standard output is out and standard error err: closed
  // when the window no longer exists (xwininfo names it missing, or meets it destroyed
  // on its way) or is unmapped (a dialog that closes is hidden by its program before it
  // is destroyed); cut short when xwininfo gave up after its first answers, as it does
  // for a window destroyed between them ("Can't get translated coordinates."), which
  // says neither; open otherwise, also when it tells nothing (a client that did not end),
  // so that a wait for a window to close goes on.
  static XLook WindowLook(const QString& out, const QString& err) {
    static const QRegularExpression missing("No such window|Bad Window|Bad Drawable");
    if (err.contains(missing) || out.contains("Map State: IsUnMapped")) return XLook::kClosed;
    if (!out.contains("Map State:") && err.contains("xwininfo: error: Can't"))
      return XLook::kCutShort;
    return XLook::kOpen;
  }
  // True when X reports window closed, asked about the window itself by its id (see
  // WindowLook). A look cut short is made again: the window that ended meanwhile is then
  // missing, where the cut look would have counted it open.
  static bool Closed(const QString& display, const QString& window) {
    for (int looks = 0; looks < 10; ++looks) {
      const XRun run = RunOn(display, "xwininfo", {"-id", window});
      const XLook look = WindowLook(run.out, run.err);
      if (look != XLook::kCutShort) return look == XLook::kClosed;
    }
    return false;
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

  // The program's icon in the notification area: its small window, waiting a while for
  // it; empty when the program ends first or shows none.
  static QString TrayIcon(QProcess& program, const QString& display) {
    for (int round = 0; round < 600 && program.state() == QProcess::Running; ++round) {
      const QString pid = QString::number(program.processId());
      for (const QString& id :
           XdoTool(display, {"search", "--onlyvisible", "--pid", pid}).split('\n')) {
        const QString shape = XdoTool(display, {"getwindowgeometry", "--shell", id});
        const QRegularExpressionMatch size =
            QRegularExpression("WIDTH=(\\d+)\\s+HEIGHT=(\\d+)").match(shape);
        if (size.hasMatch() && size.captured(1).toInt() <= 32 && size.captured(2).toInt() <= 32)
          return id;
      }
      program.waitForFinished(100);
    }
    return QString();
  }

  // Presses each key (xdotool key names) in the focused window, letting the program act
  // on it before the next.
  static void Keys(QProcess& program, const QString& display, const QStringList& keys) {
    for (const QString& key : keys) {
      XdoTool(display, {"key", key});
      program.waitForFinished(250);  // returns early when the program ends
    }
  }

  // Waits for p to end; its exit code, or -1 when it crashed or still runs after two
  // minutes (it is then killed, so that no later step meets it).
  static int Finish(QProcess& p) {
    if (p.state() != QProcess::NotRunning && !p.waitForFinished(120000)) {
      ADD_FAILURE() << p.program().toStdString() << " still runs";
      p.kill();
      p.waitForFinished();
      return -1;
    }
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  }

  QProcess m_xvfb;
  QProcess m_windowManager;
  QProcess m_trayArea;

 private:
  struct XRun {
    QString out;
    QString err;
  };
  // Runs program (an X client that ends by itself) with args on display.
  static XRun RunOn(const QString& display, const QString& program, const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    p.setProcessEnvironment(env);
    p.start(program, args);
    p.waitForFinished(120000);
    return {QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
  }

  // Starts program on display and waits until a window that search (xdotool search
  // arguments) finds exists, for at most a minute.
  static bool StartDesktopProgram(QProcess& p, const QString& display, const QString& program,
                                  const QStringList& args, const QStringList& search) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForStarted()) return false;
    for (int round = 0; round < 600 && p.state() == QProcess::Running; ++round) {
      if (!XdoTool(display, QStringList{"search"} + search).isEmpty()) return true;
      p.waitForFinished(100);  // returns early only when the program ends
    }
    return false;
  }
};
