/*
 * Runs a Python script on a private bus and talks to it through files in the bus folder. Emit
 * creates a file named after the request; the script looks for such files every 20 ms, deletes the
 * one found, sends its signals and creates "emitted" as the answer. In the other direction the
 * script appends each method call to "calls", which Calls and WaitForCall read. The constructor
 * must have succeeded before requests are made, since they use the child process.
 */
#include "platform/testing/fake_logind.h"

#include <QFile>

namespace {

// Inhibit hands out the read end of a pipe and keeps the write end. Once the last copy of the read
// end is closed, the write end reports an error and "Released" is recorded; the script therefore
// closes its own copy, which would otherwise keep the inhibitor alive. "ready" is printed only
// after the name is owned and the object exported, and flushed because the output is captured.
constexpr const char* kLogind = R"(
import os, sys, dbus, dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib
DBusGMainLoop(set_as_default=True)
bus = dbus.bus.BusConnection(sys.argv[1])
name = dbus.service.BusName('org.freedesktop.login1', bus)
folder = sys.argv[2]
MANAGER = 'org.freedesktop.login1.Manager'
def record(line):
    with open(os.path.join(folder, 'calls'), 'a') as f:
        f.write(line + '\n')
held = []
class Manager(dbus.service.Object):
    @dbus.service.signal(MANAGER, signature='b')
    def PrepareForSleep(self, start): pass
    @dbus.service.signal(MANAGER, signature='b')
    def PrepareForShutdown(self, start): pass
    @dbus.service.method(MANAGER, in_signature='ssss', out_signature='h')
    def Inhibit(self, what, who, why, mode):
        record('Inhibit %s|%s|%s|%s' % (what, who, why, mode))
        r, w = os.pipe()
        held.append(w)  # the inhibitor lasts while the caller keeps the other end
        def closed(fd, cond):
            record('Released %s|%s' % (what, mode))
            return False
        GLib.io_add_watch(w, GLib.IO_ERR | GLib.IO_HUP, closed)
        fd = dbus.types.UnixFd(r)  # holds its own copy
        os.close(r)
        return fd
    def power(self, method):
        record(method)
    @dbus.service.method(MANAGER, in_signature='b')
    def PowerOff(self, interactive): self.power('PowerOff')
    @dbus.service.method(MANAGER, in_signature='b')
    def Reboot(self, interactive): self.power('Reboot')
    @dbus.service.method(MANAGER, in_signature='b')
    def Suspend(self, interactive): self.power('Suspend')
    @dbus.service.method(MANAGER, in_signature='b')
    def Hibernate(self, interactive): self.power('Hibernate')
manager = Manager(bus, '/org/freedesktop/login1')
print('ready', flush=True)
def poll():
    for request, states in (('emit', (True, False)), ('sleep', (True,)), ('wake', (False,)), ('shutdown', (True,))):
        path = os.path.join(folder, request)
        if os.path.exists(path):
            os.remove(path)
            for state in states:
                (manager.PrepareForShutdown if request == 'shutdown' else manager.PrepareForSleep)(state)
            bus.flush()
            open(os.path.join(folder, 'emitted'), 'a').close()
    return True
GLib.timeout_add(20, poll)
GLib.MainLoop().run()
)";

}  // namespace

TFakeLogind::TFakeLogind() {
  if (!m_bus.isReady()) return;
  TStartStep step{};
  int error = 0;
  TChildSpec logind;
  logind.program = "/usr/bin/python3";
  logind.args = {"-c", kLogind, address().toUtf8(), m_bus.folder().toUtf8()};
  logind.output = TChildOutput::kCaptureStdout;
  m_logind = TChildProcess::Start(logind, step, error);
  // Waiting for "ready" keeps a test from calling logind before its name is on the bus.
  m_ready = m_logind && WaitForOutput(*m_logind, "ready");
}

TFakeLogind::~TFakeLogind() {
  // The script goes first; the bus it is connected to is a member and is destroyed after this
  // body.
  if (m_logind) m_logind->kill();
}

// request must be one of the names the script looks for: emit, sleep, wake or shutdown. True means
// that the signals have left the script, not that a receiver has handled them.
bool TFakeLogind::Emit(const char* request) {
  const QString emitted = m_bus.folder() + QStringLiteral("/emitted");
  // A marker left by the previous request would otherwise be taken for the answer to this one.
  QFile::remove(emitted);
  QFile(m_bus.folder() + QLatin1Char('/') + QLatin1String(request)).open(QIODevice::WriteOnly);
  // 1200 turns of up to 50 ms give the script about 60 s.
  for (int i = 0; i < 1200 && !QFile::exists(emitted); ++i) m_logind->waitFor(50);
  return QFile::exists(emitted);
}

bool TFakeLogind::SuspendAndWake() { return Emit("emit"); }
bool TFakeLogind::Suspend() { return Emit("sleep"); }
bool TFakeLogind::Wake() { return Emit("wake"); }
bool TFakeLogind::AnnounceShutdown() { return Emit("shutdown"); }

QStringList TFakeLogind::Calls() const {
  QFile file(m_bus.folder() + QStringLiteral("/calls"));
  // The script creates the file with its first record, so a missing file means no calls yet.
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Searches everything recorded since the start, so an earlier call with the same prefix satisfies
// it at once.
bool TFakeLogind::WaitForCall(const QString& prefix) {
  for (int i = 0; i < 1200; ++i) {
    for (const QString& call : Calls())
      if (call.startsWith(prefix)) return true;
    // Once the script has ended nothing more can be recorded, so waiting on is pointless.
    if (m_logind->waitFor(50)) break;
  }
  return false;
}
