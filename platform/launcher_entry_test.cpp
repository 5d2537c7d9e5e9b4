// The progress on the program's button, heard by a stand-in task bar: a listener on a
// private session bus (dbus-daemon started by the test) that writes down every
// launcher-entry update it receives. Both are stopped by their process ids.
#include "platform/launcher_entry.h"

#include <gtest/gtest.h>

#include <QFile>

#include "platform/child_process.h"
#include "platform/testing/private_bus.h"
#include "platform/testing/scratch_dir.h"

namespace {

// Takes the bus address, the output file and the interface name as arguments. Each update becomes
// one line of URI, progress with two decimals and 1 or 0 for visibility. "ready" is printed after
// the receiver is registered, which tells the test when it may start sending.
constexpr const char* kListener = R"(
import sys, dbus
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib
DBusGMainLoop(set_as_default=True)
bus = dbus.bus.BusConnection(sys.argv[1])
def update(uri, props):
    with open(sys.argv[2], 'a') as f:
        f.write('%s %.2f %d\n' % (uri, float(props.get('progress', -1)),
                                  int(bool(props.get('progress-visible', False)))))
bus.add_signal_receiver(update, dbus_interface=sys.argv[3], signal_name='Update')
print('ready', flush=True)
GLib.MainLoop().run()
)";

class LauncherEntryTest : public ::testing::Test {
 protected:
  // A skip ends SetUp early and the test body does not run, but TearDown still does, which is why
  // it checks m_listener for null.
  void SetUp() override {
    if (!m_bus.isReady()) GTEST_SKIP() << "dbus-daemon cannot run here";
    TStartStep step{};
    int error = 0;
    TChildSpec listener;
    listener.program = "/usr/bin/python3";
    listener.args = {"-c", kListener, Address().toUtf8(), Heard().toUtf8(),
                     kLauncherEntryInterface};
    listener.output = TChildOutput::kCaptureStdout;
    m_listener = TChildProcess::Start(listener, step, error);
    if (!m_listener || !WaitForOutput(*m_listener, "ready"))
      GTEST_SKIP() << "python3 with its D-Bus module cannot listen here";
  }
  void TearDown() override {
    if (m_listener) m_listener->kill();
    // Qt keeps a named connection registered until it is disconnected by that name.
    QDBusConnection::disconnectFromBus(QStringLiteral("kv-launcher-test"));
  }
  QString Address() const { return m_bus.address(); }
  QString Heard() const { return m_bus.folder() + QStringLiteral("/heard"); }
  // The updates heard, once count of them have arrived (at most a minute).
  QStringList WaitForUpdates(int count) {
    QStringList lines;
    // 1200 rounds of 50 ms make up the minute. The whole file is read again in each round, and
    // when time runs out the lines found so far are returned, so a failed comparison shows what
    // did arrive.
    for (int i = 0; i < 1200 && lines.size() < count; ++i) {
      m_listener->waitFor(50);
      QFile f(Heard());
      if (f.open(QIODevice::ReadOnly))
        lines = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    return lines;
  }

  TPrivateBus m_bus;
  std::unique_ptr<TChildProcess> m_listener;
};

TEST_F(LauncherEntryTest, AListeningTaskBarHearsTheProgressOfTheEntry) {
  TLauncherEntry entry(
      QStringLiteral("korvane.desktop"),
      QDBusConnection::connectToBus(Address(), QStringLiteral("kv-launcher-test")));
  // A true result says only that the message was handed to the connection; the listener's file
  // shows that it was delivered.
  EXPECT_TRUE(entry.Update(0, true));
  EXPECT_TRUE(entry.Update(0.25, true));
  EXPECT_TRUE(entry.Update(0, false));
  // The second update, 0.25 and true, must arrive as "0.25 1". Comparing whole lists also checks
  // the order of the updates.
  EXPECT_EQ(WaitForUpdates(3), QStringList({"application://korvane.desktop 0.00 1",
                                            "application://korvane.desktop 0.25 1",
                                            "application://korvane.desktop 0.00 0"}));
}

TEST(LauncherEntryWithoutBusTest, NothingIsSentWhereNoBusAnswers) {
  TScratchDir dir;
  TLauncherEntry entry(
      QStringLiteral("korvane.desktop"),
      QDBusConnection::connectToBus(QStringLiteral("unix:path=") + dir.Path("none"),
                                    QStringLiteral("kv-none")));
  EXPECT_FALSE(entry.Update(0.5, true));
  QDBusConnection::disconnectFromBus(QStringLiteral("kv-none"));
}

}  // namespace
