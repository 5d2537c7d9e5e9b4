#pragma once
// A private message bus with a stand-in for logind on it: dbus-daemon on a socket in
// a temporary folder, and a Python program that owns logind's name, records the
// inhibitors taken (and their release) and the power requests made, and when asked
// sends PrepareForSleep(true) and PrepareForSleep(false) as logind does around a
// suspend, or PrepareForShutdown(true) as it does before a shut-down. Both are stopped by their
// process ids when the object goes.
#include <QString>
#include <QStringList>
#include <memory>

#include "platform/child_process.h"
#include "platform/testing/private_bus.h"

class TFakeLogind final {
 public:
  TFakeLogind();
  ~TFakeLogind();
  TFakeLogind(const TFakeLogind&) = delete;
  TFakeLogind& operator=(const TFakeLogind&) = delete;

  // Both run and logind's name is owned.
  bool isReady() const { return m_ready; }
  // The bus address for DBUS_SYSTEM_BUS_ADDRESS.
  QString address() const { return m_bus.address(); }
  // Sends a suspend and a wake-up; true once both are sent.
  bool SuspendAndWake();
  // Sends the suspend, or the wake-up, alone; true once sent.
  bool Suspend();
  bool Wake();
  // Announces a shut-down; true once sent.
  bool AnnounceShutdown();
  // The calls recorded so far, one line each: "Inhibit <what>|<who>|<why>|<mode>",
  // "Released <what>|<mode>", "PowerOff", "Reboot", "Suspend", "Hibernate".
  QStringList Calls() const;
  // Waits until a call beginning with prefix is recorded (at most a minute).
  bool WaitForCall(const QString& prefix);

 private:
  bool Emit(const char* request);

  TPrivateBus m_bus;
  std::unique_ptr<TChildProcess> m_logind;
  bool m_ready = false;
};
