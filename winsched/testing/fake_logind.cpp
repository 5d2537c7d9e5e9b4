/*
 * Runs a private D-Bus daemon and, on it, a Python process that owns the logind bus name and sends
 * the sleep signal on request. The constructor starts the bus first, because the script connects
 * to its address at once, and sets m_ready only after both children have printed the expected
 * text. SuspendAndWake and the script talk through two marker files in the scratch directory: emit
 * asks for the signals, emitted confirms them.
 */
#include "winsched/testing/fake_logind.h"

#include <QFile>

namespace {

// The arguments are the bus address, the request file and the confirmation file. The bus is
// flushed before the confirmation file is created, so the signals have left the script when the
// caller sees that file.
constexpr const char* kLogind = R"(
import os, sys, dbus, dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib
DBusGMainLoop(set_as_default=True)
bus = dbus.bus.BusConnection(sys.argv[1])
name = dbus.service.BusName('org.freedesktop.login1', bus)
class Manager(dbus.service.Object):
    @dbus.service.signal('org.freedesktop.login1.Manager', signature='b')
    def PrepareForSleep(self, start): pass
manager = Manager(bus, '/org/freedesktop/login1')
print('ready', flush=True)
def poll():
    if os.path.exists(sys.argv[2]):
        manager.PrepareForSleep(True)
        manager.PrepareForSleep(False)
        bus.flush()
        open(sys.argv[3], 'w').close()
    return True
GLib.timeout_add(20, poll)
GLib.MainLoop().run()
)";

// Waits until the child's output holds text or the child ends (at most a minute).
bool WaitForOutput(TChildProcess& child, const char* text) {
  for (int i = 0; i < 1200 && !child.output().contains(text); ++i)
    if (child.waitFor(50)) break;
  // Tested once more, since the text may have come just before the child ended.
  return child.output().contains(text);
}

}  // namespace

TFakeLogind::TFakeLogind() {
  TStartStep step{};
  int error = 0;
  TChildSpec bus;
  bus.program = "dbus-daemon";
  // With --nofork the daemon stays our direct child, so that kill() reaches it. The address
  // printed on stdout shows that it is listening.
  bus.args = {"--session", "--nofork", "--print-address=1", ("--address=" + address()).toUtf8()};
  bus.output = TChildOutput::kCaptureStdout;
  m_bus = TChildProcess::Start(bus, step, error);
  if (!m_bus || !WaitForOutput(*m_bus, "unix:")) return;
  TChildSpec logind;
  logind.program = "/usr/bin/python3";
  logind.args = {"-c", kLogind, address().toUtf8(), (m_dir.path() + QStringLiteral("/emit")).toUtf8(),
                 (m_dir.path() + QStringLiteral("/emitted")).toUtf8()};
  logind.output = TChildOutput::kCaptureStdout;
  m_logind = TChildProcess::Start(logind, step, error);
  m_ready = m_logind && WaitForOutput(*m_logind, "ready");
}

TFakeLogind::~TFakeLogind() {
  if (m_logind) m_logind->kill();
  if (m_bus) m_bus->kill();
}

bool TFakeLogind::SuspendAndWake() {
  QFile(m_dir.path() + QStringLiteral("/emit")).open(QIODevice::WriteOnly);
  const QString emitted = m_dir.path() + QStringLiteral("/emitted");
  for (int i = 0; i < 1200 && !QFile::exists(emitted); ++i) m_logind->waitFor(50);
  return QFile::exists(emitted);
}
