/*
 * Starts a dbus-daemon for a test, ready once its address appears in its output, and kills it at
 * destruction.
 */
#include "platform/testing/private_bus.h"

bool WaitForOutput(TChildProcess& child, const char* text) {
  // Ends early once waitFor returns true; the last check still counts text that came during that
  // wait.
  for (int i = 0; i < 1200 && !child.output().contains(text); ++i)
    if (child.waitFor(50)) break;
  return child.output().contains(text);
}

TPrivateBus::TPrivateBus() {
  TStartStep step{};
  int error = 0;
  TChildSpec bus;
  bus.program = "dbus-daemon";
  bus.args = {"--session", "--nofork", "--print-address=1", ("--address=" + address()).toUtf8()};
  bus.output = TChildOutput::kCaptureStdout;
  m_bus = TChildProcess::Start(bus, step, error);
  m_ready = m_bus && WaitForOutput(*m_bus, "unix:");
}

TPrivateBus::~TPrivateBus() {
  if (m_bus) m_bus->kill();
}
